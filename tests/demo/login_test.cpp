#include "demo_conn.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>

using namespace demotest;

namespace {

TEST(DemoLogin, XpUserAcceptsOnlyTheConnectedUserWithItsPassword) {
  REQUIRE_DEMO();
  struct Case {
    const char* role;
    const char* uname;
    const char* upass;
    bool accepted;
  } cases[] = {
      {"orv", "orv", "orv", true},     {"buh", "buh", "buh", true},
      {"buh", "BUH", "buh", true},     {"sklad", "sklad", "sklad", true},
      {"gost", "gost", "gost", true},  {"buh", "buh", "Buh", false},
      {"buh", "buh", "", false},       {"buh", "orv", "orv", false},
      {"buh", "nobody", "buh", false}, {"stazher", "stazher", "stazher", true},
      {"uvolen", "uvolen", "uvolen", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.role) + " as " + c.uname + "/" + c.upass);
    auto conn = Login(QString::fromUtf8(c.role));
    auto r = conn->Execute("SELECT * FROM xp_user($1, $2, $3)",
                           {T(QString::fromUtf8(c.uname)), T(QString::fromUtf8(c.upass)),
                            DbParam::Text("0")})
                 .rows;
    ASSERT_TRUE(r);
    ASSERT_EQ(r->RowCount(), 1);
    const int id = QString::fromUtf8(r->Cell(0, 0)).toInt();
    EXPECT_EQ(id != 0, c.accepted) << id;
  }
}

TEST(DemoLogin, WrongPasswordIsRefusedByTheServer) {
  REQUIRE_DEMO();
  for (const char* pw : {"", "BUH", "orv"}) {
    auto conn = CreatePgConnection();
    EXPECT_THROW(conn->Open(Params("buh", QString::fromUtf8(pw))), EDatabaseError) << pw;
  }
}

// A role of its own with an application user, dropped again at the end.
class ScratchUser {
 public:
  explicit ScratchUser(const char* suffix)
      : role_(QStringLiteral("demo_%1_%2")
                  .arg(QLatin1String(suffix))
                  .arg(QCoreApplication::applicationPid())),
        su_(Superuser()) {
    su_->Execute("DROP ROLE IF EXISTS " + role_.toUtf8(), {});
    su_->Execute("CREATE ROLE " + role_.toUtf8() + " LOGIN PASSWORD 'first' IN ROLE orv_reader",
                 {});
    su_->Execute("INSERT INTO users (id, name, fullname) VALUES (900, $1, 'Проверка')", {T(role_)});
  }
  ~ScratchUser() {
    su_->Execute("DELETE FROM users WHERE id = 900", {});
    su_->Execute("DROP ROLE " + role_.toUtf8(), {});
  }
  const QString& Role() const { return role_; }
  // Whether the server lets the role in with pw.
  bool ServerAccepts(const QString& pw) const {
    auto c = CreatePgConnection();
    try {
      c->Open(Params(role_, pw));
    } catch (const EDatabaseError&) {
      return false;
    }
    return true;
  }
  // Whether the login check on an open session accepts pw.
  bool CheckAccepts(DbConnection& c, const QString& pw) const {
    return Scalar(c, "SELECT \"ID\" FROM xp_user($1, $2, 0)", {T(role_), T(pw)}) == "900";
  }

 private:
  QString role_;
  std::unique_ptr<DbConnection> su_;
};

TEST(DemoLogin, ChangedPasswordHoldsForServerAndLoginCheck) {
  REQUIRE_DEMO();
  ScratchUser user("pw");
  const QString& role = user.Role();
  {
    auto c = CreatePgConnection();
    c->Open(Params(role, "first"));
    const QByteArray second = c->PasswordVerifier(role, QStringLiteral("second"));
    EXPECT_NE(ErrorOf(*c, "SELECT * FROM sp_changepassword($1, $2, $3)",
                      {T(role), T("wrong"), DbParam::Text(second)}),
              QString());
    EXPECT_NE(ErrorOf(*c, "SELECT * FROM sp_changepassword($1, $2, $3)",
                      {T("buh"), T("first"), DbParam::Text(second)}),
              QString());
    // A password itself is refused: statement logging would keep it.
    EXPECT_TRUE(ErrorOf(*c, "SELECT * FROM sp_changepassword($1, $2, $3)",
                        {T(role), T("first"), T("second")})
                    .contains("SCRAM-SHA-256"));
    // md5 set for the session does not leak into the verifier, and plain strings read with
    // backslash escapes do not upset the checks.
    c->Execute("SET password_encryption = md5", {});
    c->Execute("SET standard_conforming_strings = off", {});
    const QByteArray verifier = c->PasswordVerifier(role, QString::fromUtf8("второй пароль"));
    EXPECT_TRUE(verifier.startsWith("SCRAM-SHA-256$")) << verifier.constData();
    EXPECT_FALSE(verifier.contains("второй")) << verifier.constData();
    EXPECT_EQ(Scalar(*c, "SELECT * FROM sp_changepassword($1, $2, $3)",
                     {T(role), T("first"), DbParam::Text(verifier)}),
              "900");
    // The connection stays; a second login on it checks the new password.
    EXPECT_FALSE(user.CheckAccepts(*c, "first"));
    EXPECT_TRUE(user.CheckAccepts(*c, "второй пароль"));
  }
  EXPECT_FALSE(user.ServerAccepts("first"));
  EXPECT_TRUE(user.ServerAccepts("второй пароль"));
}

// A text shaped like a verifier that the server would not take as one would be stored as a
// password in the clear: only a verifier as the server reads it passes, and a refused one
// leaves the password as it was.
TEST(DemoLogin, APasswordChangeTakesOnlyAVerifierTheServerTakes) {
  REQUIRE_DEMO();
  ScratchUser user("verifier");
  const QString& role = user.Role();
  auto c = CreatePgConnection();
  c->Open(Params(role, "first"));
  // SCRAM-SHA-256$<iterations>:<salt>$<stored key>:<server key>
  const QStringList good =
      QString::fromLatin1(c->PasswordVerifier(role, "second")).split(QRegularExpression("[$:]"));
  ASSERT_EQ(good.size(), 5);
  auto verifier = [&](const QString& iterations, const QString& salt, const QString& stored,
                      const QString& server) {
    return good[0] + '$' + iterations + ':' + salt + '$' + stored + ':' + server;
  };
  const QString key31 = QByteArray(31, 'k').toBase64(), key33 = QByteArray(33, 'k').toBase64();
  const QString bad[] = {
      "SCRAM-SHA-256$1:AAAA$AAAA:AAAA",
      verifier(good[1], good[2], key31, good[4]),
      verifier(good[1], good[2], good[3], key33),
      verifier("0", good[2], good[3], good[4]),
      verifier("4294967296", good[2], good[3], good[4]),
      verifier(good[1], "", good[3], good[4]),
      verifier(good[1], "AA*A", good[3], good[4]),
      verifier(good[1], good[2].chopped(1), good[3], good[4]),  // not whole groups of four
      verifier(good[1], "AA==AA==", good[3], good[4]),          // padding inside
      verifier(good[1], good[2], good[3], good[4]) + "\n",
      verifier(good[1], good[2], good[3].left(20) + "\n" + good[3].mid(20), good[4]),
  };
  const QString before =
      Scalar(*Superuser(), "SELECT rolpassword FROM pg_authid WHERE rolname = $1", {T(role)});
  for (const QString& v : bad) {
    SCOPED_TRACE(v.toStdString());
    EXPECT_TRUE(ErrorOf(*c, "SELECT * FROM sp_changepassword($1, 'first', $2)", {T(role), T(v)})
                    .contains("SCRAM-SHA-256"));
  }
  EXPECT_EQ(Scalar(*Superuser(), "SELECT rolpassword FROM pg_authid WHERE rolname = $1", {T(role)}),
            before);
  EXPECT_TRUE(user.ServerAccepts("first"));
  // What the client makes passes.
  EXPECT_EQ(Scalar(*c, "SELECT * FROM sp_changepassword($1, 'first', $2)",
                   {T(role), T(verifier(good[1], good[2], good[3], good[4]))}),
            "900");
  EXPECT_TRUE(user.ServerAccepts("second"));
}

// However the role's password is set, the server and the login check agree on it: there is
// one password, the server's.
TEST(DemoLogin, APasswordSetByAlterRoleHoldsForTheLoginCheckToo) {
  REQUIRE_DEMO();
  ScratchUser user("alter");
  const QString& role = user.Role();
  struct Case {
    const char* how;
    const char* newPassword;
  } cases[] = {
      {"", "plain"},
      {"", "Пароль с пробелом"},
      {"", "Ⅻ composed ﬁ"},  // the server prepares such a password before hashing
      {"SET password_encryption = md5", "md5 kind"},
  };
  QString current = QStringLiteral("first");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.newPassword);
    auto c = CreatePgConnection();
    c->Open(Params(role, current));
    if (*k.how) c->Execute(k.how, {});
    c->Execute(
        "ALTER ROLE CURRENT_USER PASSWORD " +
            Scalar(*c, "SELECT quote_literal($1)", {T(QString::fromUtf8(k.newPassword))}).toUtf8(),
        {});
    const QString pw = QString::fromUtf8(k.newPassword);
    EXPECT_FALSE(user.CheckAccepts(*c, current));
    EXPECT_EQ(user.CheckAccepts(*c, pw), user.ServerAccepts(pw));
    EXPECT_FALSE(user.ServerAccepts(current));
    if (!user.ServerAccepts(pw)) break;  // a password the cluster does not take ends the run
    current = pw;
  }
}

TEST(DemoLogin, OnlyTheServerKeepsPasswords) {
  REQUIRE_DEMO();
  auto c = Login("buh");
  EXPECT_TRUE(ErrorOf(*c, "SELECT * FROM pg_authid").contains("permission denied"));
  // Nothing on file holds a password in the clear.
  auto su = Superuser();
  EXPECT_EQ(Scalar(*su,
                   "SELECT count(*) FROM pg_authid WHERE rolname IN "
                   "('orv','buh','sklad','gost','stazher','uvolen') AND rolpassword LIKE "
                   "'SCRAM-SHA-256$%'"),
            "6");
}

}  // namespace
