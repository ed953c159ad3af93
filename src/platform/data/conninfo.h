#pragma once
// libpq connection strings ("host=... dbname=..." or a postgresql:// URI) on the connection
// component, for the tools that take one on their command line.
#include <QtCore/QString>

class TZConnection;

// Sets the host (or hostaddr), port, database, user and password the string gives, and its
// connect_timeout, sslmode and options as connection properties; what it leaves out stays to
// libpq's environment. False, with libpq's message in error, when the string does not parse.
// passwordGiven (when not null) tells whether the string carried a password, which callers
// warn about: a command line shows in the process list.
bool ApplyConninfo(TZConnection& connection, const QString& conninfo, QString& error,
                   bool* passwordGiven = nullptr);
