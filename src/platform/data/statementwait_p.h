#pragma once
// The calling thread's statements waiting for the server, and what was put off until no
// statement waits (DbStatementWaiting, DbPutOffWhileWaiting in dbdriver.h).

// Marks a statement of the calling thread as waiting for its lifetime; the last one to end
// hands what was put off to the thread's event loop.
class StatementWaitScope {
 public:
  StatementWaitScope();
  ~StatementWaitScope();
  StatementWaitScope(const StatementWaitScope&) = delete;
  StatementWaitScope& operator=(const StatementWaitScope&) = delete;
};
