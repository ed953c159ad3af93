// The connection text a login connects with, from the template and from the command line.
#include "screens/main_window_login.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(LoginText, CredentialsFillOnlyATemplateWithBothEmptyItems) {
  struct Case {
    const char* text;
    const char* filled;
  } cases[] = {
      {"Protocol=postgresql-8;Password=;Persist Security Info=True;User ID=;HostName=h",
       "Protocol=postgresql-8;Password=pw;Persist Security Info=True;User ID=buh;HostName=h"},
      {"Password=;User ID=;HostName=h", "Password=pw;User ID=buh;HostName=h"},
      // Filled already: used as it stands.
      {"Password=x;User ID=y;HostName=h", "Password=x;User ID=y;HostName=h"},
      {"HostName=h;User ID=;", "HostName=h;User ID=;"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(orvmainf::FillCredentials(S(c.text), S("buh"), S("pw")), S(c.filled)) << c.text;
  // The template stays credential-less: a second login fills it afresh.
  const QString t = S("Password=;User ID=;HostName=h");
  EXPECT_EQ(orvmainf::FillCredentials(t, S("gost"), S("g")), S("Password=g;User ID=gost;HostName=h"));
}

TEST(LoginText, ALibpqStringGivesTheSameTemplateAsItsConnectionText) {
  const QString fromConninfo = orvmainf::TemplateFromConninfo(
      S("host=/tmp/orv-demo port=5433 dbname=orvdemo user=buh password=secret"));
  EXPECT_EQ(fromConninfo, S("Protocol=postgresql-8;Password=;Persist Security Info=True;User ID=;"
                            "HostName=/tmp/orv-demo;Initial Catalog=orvdemo;Port=5433"));
  EXPECT_FALSE(fromConninfo.contains(S("secret")));
  QString error;
  EXPECT_TRUE(orvmainf::TemplateFromConninfo(S("host='unclosed"), &error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
