/*
 * Checks how StringList splits and joins text, and that its callback hears of changes.
 */
#include "platform/oracle/string_list.h"

#include <gtest/gtest.h>

namespace kavrelin::oracle {
namespace {

TEST(StringListTest, ReadsWholeWithCrLfAfterEveryLine) {
  StringList list;
  list.Add("SELECT TELEFON.*,TELEFONTIPI.* FROM ADR.TELEFON TELEFON ");
  list.Add("WHERE 1 = 1");
  EXPECT_EQ(list.Text(),
            "SELECT TELEFON.*,TELEFONTIPI.* FROM ADR.TELEFON TELEFON \r\nWHERE 1 = 1\r\n");
  // CRLF and LF end a line but a lone CR does not, so the lines are a, b and c\rd; the final CRLF
  // opens no fourth.
  list.SetText("a\r\nb\nc\rd\r\n");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\rd\r\n");
  list.Add("");
  EXPECT_EQ(list.Count(), 4);
  list.Clear();
  EXPECT_EQ(list.Text(), "");
}

TEST(StringListTest, ReportsEveryChange) {
  StringList list;
  int changes = 0;
  list.SetOnChange([&changes] { ++changes; });
  list.Add("x");
  list.SetText("y");
  list.Clear();
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace kavrelin::oracle
