#include "platform/oracle/variable_finder.h"

#include <gtest/gtest.h>

#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_error.h"

namespace kavrelin::oracle {
namespace {

struct FinderCase {
  const char* sql;
  std::vector<std::string> names;
};

TEST(VariableFinderTest, FindsDistinctNamesInOrderSkippingQuotesAndComments) {
  const FinderCase cases[] = {
      {"select * from t where a = :kurumno", {"KURUMNO"}},
      {"where a = :B and c = :a and d = :b", {"B", "A"}},
      {"x = :a$1 and y = :b#2 and z = :_c", {"A$1", "B#2", "_C"}},
      {"x = :\xC3\x87"
       "ar\xC5\x9F"
       "1",
       {"\xC3\x87"
        "AR\xC5\x9F"
        "1"}},  // Çarş1: bytes above 127 are name characters
      {"x = ':no' and y = :yes", {"YES"}},
      {"x = 'it''s :no' and y = :yes", {"YES"}},
      {"x = 1 /* :no */ and y = :yes -- :no\n and z = :z", {"YES", "Z"}},
      {"x = :1 and y = :2", {"1", "2"}},
      {"x := 1 and y = : z and t = ':", {}},
      {"x = \":q\"", {"Q"}},  // a double quote is not special to the finder
      {"x = '-- not a comment' and y = :v", {"V"}},
      {"unterminated ' :no", {}},
      {"", {}},
  };
  for (const FinderCase& test_case : cases) {
    EXPECT_EQ(FindVariables(test_case.sql), test_case.names) << test_case.sql;
  }
}

TEST(VariableFinderTest, RewritesEveryOccurrenceToAMarker) {
  PositionalStatement statement = ToPositionalMarkers(
      "select :a, ':a' from t where x = :A /* :a */ and y = :b", MarkerOptions{});
  EXPECT_EQ(statement.sql, "select ?, ':a' from t where x = ? /* :a */ and y = ?");
  EXPECT_EQ(statement.markers, (std::vector<std::string>{"A", "A", "B"}));
}

TEST(VariableFinderTest, DropsCommentsAndKeepsOneStatementWhenAsked) {
  MarkerOptions sqlite{.drop_comments = true, .single_statement = true};
  EXPECT_EQ(ToPositionalMarkers("select 1 -- what?\nfrom t /* ? */ where a = :a;  ", sqlite).sql,
            "select 1  \nfrom t   where a = ?");
  EXPECT_EQ(ToPositionalMarkers("select ';' from t", sqlite).sql, "select ';' from t");
  EXPECT_THROW(ToPositionalMarkers("select 1; delete from t", sqlite), OracleError);
}

}  // namespace
}  // namespace kavrelin::oracle
