#pragma once
// libpq, loaded when the first connection needs it rather than when the program starts:
// libpq and the two dozen libraries under it (TLS, Kerberos, LDAP) cost a tool that never
// connects several times its own start-up. The calls keep libpq's names and signatures.
#include <libpq-fe.h>

#define ORV_PQ_FUNCTIONS(X)                                                                     \
  X(PQcancel)                                                                                   \
  X(PQclear)                                                                                    \
  X(PQcmdStatus) X(PQcmdTuples) X(PQconnectdb) X(PQconnectdbParams) X(PQconninfoFree)           \
      X(PQconninfoParse) X(PQconsumeInput) X(PQenterPipelineMode) X(PQerrorMessage)             \
          X(PQescapeLiteral) X(PQexec) X(PQexitPipelineMode) X(PQfinish) X(PQfmod) X(PQfname)   \
              X(PQfreeCancel) X(PQfreemem) X(PQftable) X(PQftablecol) X(PQftype) X(PQgetCancel) \
                  X(PQgetResult) X(PQgetisnull) X(PQgetlength) X(PQgetvalue) X(PQisBusy)        \
                      X(PQnfields) X(PQntuples) X(PQparameterStatus) X(PQpipelineSync)          \
                          X(PQresultErrorField) X(PQresultErrorMessage) X(PQresultStatus)       \
                              X(PQsendQuery) X(PQsendQueryParams) X(PQserverVersion)            \
                                  X(PQsetNoticeProcessor) X(PQsetSingleRowMode) X(PQsocket)     \
                                      X(PQstatus) X(PQtransactionStatus) X(PQunescapeBytea)  \
                                          X(PQencryptPasswordConn) X(PQreset) X(PQgetCopyData) \
                                              X(PQputCopyEnd) X(PQprepare) X(PQdescribePrepared)  \
                                                  X(PQsendPrepare) X(PQsendDescribePrepared) \
                                                  X(PQencryptPassword) \
                                                  X(PQconnectStartParams) X(PQconnectPoll) \
                                                  X(PQsetErrorVerbosity) X(PQconnectionNeedsPassword) X(PQuser)

struct PqApi {
#define ORV_PQ_MEMBER(name) decltype(&::name) name = nullptr;
  ORV_PQ_FUNCTIONS(ORV_PQ_MEMBER)
#undef ORV_PQ_MEMBER
};

// The loaded library's functions; the first call loads it. Raises EDbError when libpq or one
// of its functions cannot be found.
const PqApi& Pq();
