#pragma once
#include "reports/lang/values.h"
#include "cells.h"
#include "reports/output/writer.h"
#include "../run/main.h"
