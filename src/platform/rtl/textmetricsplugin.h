#pragma once
// Text metrics from a plugin file, for programs that should load Qt Gui only when a report
// measures text.
#include <QtCore/QString>

// New report runs measure with the provider of the plugin file (its C function
// orv_new_text_metrics), loaded on the first measurement. A file that does not load raises
// Exception at that measurement.
void RegisterTextMetricsPlugin(const QString& file);
