#include "platform/oracle/oracle_dataset.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/oracle/oracle_error.h"
#include "platform/oracle/oracle_session.h"
#include "tests/platform/oracle/oracle_function_cases.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin::oracle {
namespace {

// Each letter here takes two bytes in UTF-8, so a conversion that treats bytes as characters shows
// at once. The same constant is stored, bound as a variable and expected back.
const char kTurkish[] = "İı Şş Ğğ Çç Öö Üü";

class OracleDataSetTest : public ::testing::Test {
 protected:
  // The tables are filled before the session logs on, and the dataset was already constructed on
  // the session while it was logged off; it needs the logon only by the time it is opened.
  void SetUp() override {
    // The rows differ in what reading has to even out: trailing blanks in a name, numbers written
    // as 12.0 and 1.5E1, a date with and without a time, and nulls. Queries reach these tables
    // without a prefix.
    store_.Execute(
        "rapor",
        "create table rb_item (item_id NUMBER(10), item_name VARCHAR2(60), modified NUMBER,"
        " template CLOB, raporadi VARCHAR2(100), olusturma DATE);"
        "insert into rb_item values (1, 'Üye Listesi   ', 12.0, 'x', 'İlk', '2024-03-09');"
        "insert into rb_item values (2, '" +
            std::string(kTurkish) +
            "', 1.5E1, null, null,"
            " '2024-03-09 14:05:00');"
            "insert into rb_item values (3, null, -0.25, null, 'Son', null)");
    // Institution 1 has three partner rows: a person, an institution, and one naming neither. The
    // row of institution 2 is there to be filtered out, and shows if a member filter is lost.
    store_.Execute(
        "adr",
        "create table kurum (kurumno NUMBER(10), kurumunvani VARCHAR2(100));"
        "create table kisi (kisino NUMBER(10), adi VARCHAR2(50), soyadi VARCHAR2(50));"
        "create table ortaklar (kurumno NUMBER(10), ortakkisino NUMBER(10),"
        " ortakkurumno NUMBER(10), pay NUMBER);"
        "insert into kurum values (1, 'Ana Kurum'); insert into kurum values (2, 'Ortak AŞ');"
        "insert into kisi values (10, 'Ayşe', 'Öztürk');"
        "insert into ortaklar values (1, 10, null, 50);"
        "insert into ortaklar values (1, null, 2, 30);"
        "insert into ortaklar values (1, null, null, 20);"
        "insert into ortaklar values (2, 10, null, 100)");
    session_.SetLogonDatabase(store_.DataSourceName());
    session_.LogOn();
  }

  // Returns a fixed text on success, so one comparison covers both outcomes. Only OracleError is
  // caught; another exception type fails the test.
  std::string OpenError(OracleDataSet& dataset) {
    try {
      dataset.Open();
    } catch (const OracleError& error) {
      return error.what();
    }
    return "(opened)";
  }

  // Starts at the first row whatever the current position, so it can be called once per field. It
  // leaves the dataset at its end, fetches outstanding rows of an on-demand dataset on the way,
  // and gives a null as an empty text.
  std::vector<std::string> Column(OracleDataSet& dataset, const std::string& field) {
    std::vector<std::string> values;
    for (dataset.First(); !dataset.Eof(); dataset.Next())
      values.push_back(dataset.FieldByName(field).AsString());
    return values;
  }

  // The order of these members matters: the dataset is built on the session, and destruction runs
  // in reverse, so the dataset goes before its session and the session before the store.
  testing::SqliteStore store_;
  OracleSession session_;
  OracleDataSet dataset_{session_, "ds"};
};

TEST_F(OracleDataSetTest, FieldsComeFromTheColumnsWithOracleTypesAndValueForms) {
  // The star gives six columns and item_id comes once more, which makes seven. The repeated name
  // gets a suffix, ITEM_ID_1, so that both stay reachable by name.
  dataset_.SQL().Add("select item.*, item.item_id from rb_item item order by item_id");
  dataset_.Open();
  ASSERT_EQ(dataset_.FieldCount(), 7);
  EXPECT_EQ(dataset_.Fields(0).FieldName(), "ITEM_ID");
  EXPECT_EQ(dataset_.Fields(6).FieldName(), "ITEM_ID_1");
  EXPECT_EQ(dataset_.FieldByName("item_name").DataType(), FieldType::String);
  EXPECT_EQ(dataset_.FieldByName("ITEM_NAME").Size(), 60);
  EXPECT_EQ(dataset_.FieldByName("MODIFIED").DataType(), FieldType::Number);
  EXPECT_EQ(dataset_.FieldByName("TEMPLATE").DataType(), FieldType::Memo);
  EXPECT_EQ(dataset_.FieldByName("OLUSTURMA").DataType(), FieldType::DateTime);
  EXPECT_EQ(dataset_.RecordCount(), 3);
  // The first name loses its three trailing blanks because trimming is on by default, and the null
  // name of item 3 reads as an empty text.
  EXPECT_EQ(Column(dataset_, "ITEM_NAME"), (std::vector<std::string>{"Üye Listesi", kTurkish, ""}));
  EXPECT_EQ(Column(dataset_, "MODIFIED"), (std::vector<std::string>{"12", "15", "-0.25"}));
  EXPECT_EQ(Column(dataset_, "OLUSTURMA"),
            (std::vector<std::string>{"2024-03-09", "2024-03-09 14:05:00", ""}));
  // After the walk the last row stays current.
  EXPECT_TRUE(dataset_.FieldByName("TEMPLATE").IsNull());
  EXPECT_THROW(dataset_.FieldByName("NO_SUCH"), OracleError);
}

// SQLite types values, not expressions: a computed column takes the type
// that all of its values have, whichever row comes first, with its variables
// as literals, bound, or without variables. Kurum 3 has no partners, so its
// row (the first) holds nulls.
TEST_F(OracleDataSetTest, AComputedColumnIsTypedByAllOfItsValuesNotByItsFirstRow) {
  store_.Execute("adr", "insert into kurum values (3, 'Ortaksız AŞ')");
  session_.LogOn();
  const std::string columns =
      "select k.kurumno,"
      " (select sum(o.pay) from adr.ortaklar o where o.kurumno = k.kurumno) as sermaye,"
      " (select sum(o.pay) / 8.0 from adr.ortaklar o where o.kurumno = k.kurumno) as oran,"
      " case k.kurumno when 3 then null when 1 then 1 else 2.5 end as karma_sayi,"
      " case when k.kurumno = 3 then null else date('2024-03-0' || k.kurumno) end as tarih,"
      " (select count(*) from adr.ortaklar o where o.kurumno = k.kurumno) as adet,"
      " k.kurumunvani || '!' as unvan, null as bos,"
      " case k.kurumno when 2 then 'iki' else k.kurumno end as karisik"
      " from adr.kurum k";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"KURUMNO", "Float"},    {"SERMAYE", "Float"},  {"ORAN", "Float"},
      {"KARMA_SAYI", "Float"}, {"TARIH", "DateTime"}, {"ADET", "Float"},
      {"UNVAN", "String"},     {"BOS", "String"},     {"KARISIK", "String"}};
  struct Case {
    const char* name;
    const char* where;
    bool reference_fetch;
  };
  for (const Case& mode : {Case{"no variable", "", false},
                           Case{"variable as a literal", " where k.kurumno >= :K", false},
                           Case{"variable bound", " where k.kurumno >= :K", true}}) {
    OracleDataSet dataset(session_, "computed");
    dataset.SetReferenceFetch(mode.reference_fetch);
    dataset.SQL().SetText(columns + mode.where + " order by k.kurumno desc");
    if (*mode.where != 0) {
      dataset.DeclareVariable("K", VariableType::Integer);
      dataset.SetVariable(0, "1");
    }
    dataset.Open();
    std::vector<std::pair<std::string, std::string>> types;
    for (int index = 0; index < dataset.FieldCount(); ++index) {
      types.emplace_back(dataset.Fields(index).FieldName(),
                         FieldTypeName(dataset.Fields(index).DataType()));
    }
    EXPECT_EQ(types, expected) << mode.name;
    EXPECT_EQ(Column(dataset, "SERMAYE"), (std::vector<std::string>{"", "100", "100"}))
        << mode.name;
    EXPECT_EQ(Column(dataset, "ORAN"), (std::vector<std::string>{"", "12.5", "12.5"})) << mode.name;
    EXPECT_EQ(Column(dataset, "TARIH"), (std::vector<std::string>{"", "2024-03-02", "2024-03-01"}))
        << mode.name;
  }
}

// Oracle's functions as authors write them, run on SQLite with Oracle's
// results (tests/platform/oracle/oracle_function_cases.h).
TEST_F(OracleDataSetTest, OracleFunctionsGiveOraclesResults) {
  store_.Execute("adr",
                 "create table fn_ornek (k NUMBER(9), n NUMBER, s VARCHAR2(50), e VARCHAR2(10),"
                 " d DATE);"
                 "insert into fn_ornek values (1, -12.75, 'Şişli İstanbul', null,"
                 " '2024-03-09 14:05:07')");
  session_.LogOn();
  cases::ExpectOraclesResults(session_, "ADR.FN_ORNEK");
}

TEST_F(OracleDataSetTest, TrimStringFieldsCanBeTurnedOff) {
  dataset_.SetTrimStringFields(false);
  dataset_.SQL().Add("select item_name from rb_item where item_id = 1");
  dataset_.Open();
  EXPECT_EQ(dataset_.FieldByName("ITEM_NAME").AsString(), "Üye Listesi   ");
}

TEST_F(OracleDataSetTest, LongColumnsArriveWhole) {
  std::string long_text;
  // The numbered lines make a lost, repeated or swapped piece visible, and the two-byte letters
  // show a character split between two pieces.
  for (int index = 0; long_text.size() < 20000; ++index)
    long_text += "Şablon satırı " + std::to_string(index) + "\n";
  store_.Execute("rapor", "update rb_item set template = '" + long_text + "' where item_id = 1");
  session_.LogOn();
  dataset_.SQL().Add("select template from rb_item where item_id = 1");
  dataset_.Open();
  EXPECT_EQ(dataset_.FieldByName("TEMPLATE").AsString(), long_text);
}

TEST_F(OracleDataSetTest, VariablesAreBoundByNameAtEveryOccurrence) {
  // Names are matched without regard to case, so :ID and :id are one variable with two places.
  // With id = 1 the conditions give items 1 and 2, and the text Son adds item 3.
  dataset_.SQL().Add("select item_id from rb_item where item_id = :ID or item_id = :id + 1");
  dataset_.SQL().Add("or raporadi = :ad order by item_id");
  dataset_.DeclareVariable("id", VariableType::Integer);
  dataset_.DeclareVariable("AD", VariableType::String);
  dataset_.SetVariable("id", "1");
  dataset_.SetVariable(":ad", "Son");
  dataset_.Open();
  EXPECT_EQ(Column(dataset_, "ITEM_ID"), (std::vector<std::string>{"1", "2", "3"}));
  // Index 0 is the variable declared first, id. With the value 2 the conditions give items 2 and
  // 3, and Son matches item 3 again without doubling it.
  dataset_.SetVariable(0, 2);
  EXPECT_EQ(dataset_.RecordCount(), 3);  // the query is not re-run
  dataset_.Close();
  dataset_.Open();
  EXPECT_EQ(Column(dataset_, "ITEM_ID"), (std::vector<std::string>{"2", "3"}));
  dataset_.SQL().SetText("select item_id from rb_item where item_name = :ad and :id > 0");
  EXPECT_FALSE(dataset_.Active());         // a new text closes the dataset...
  EXPECT_EQ(dataset_.VariableCount(), 2);  // ...and keeps the variables
  dataset_.SetVariable("AD", std::string(kTurkish));
  dataset_.Open();
  EXPECT_EQ(Column(dataset_, "ITEM_ID"), std::vector<std::string>{"2"});
  dataset_.Close();
  // An empty result is no error: the dataset opens with no records and is at its end from the
  // start.
  dataset_.SetVariable("AD", "nothing like it");
  dataset_.Open();
  EXPECT_EQ(dataset_.RecordCount(), 0);
  EXPECT_TRUE(dataset_.Eof());
}

// Declared and used variables must be the same, both ways: a member's query
// whose filter variable is missing must not run unfiltered.
TEST_F(OracleDataSetTest, DeclaredAndUsedVariablesMustMatchBothWays) {
  dataset_.SQL().Add("select * from rb_item where item_id = :itemid");
  EXPECT_EQ(OpenError(dataset_),
            "ORA-01008: not all variables bound (:ITEMID is used but not declared)");
  EXPECT_FALSE(dataset_.Active());
  dataset_.DeclareVariable("itemid", VariableType::String);
  // A comparison with null is never true in SQL, so the missing value yields no rows instead of
  // all of them.
  EXPECT_EQ(OpenError(dataset_), "(opened)");  // declared without a value: bound as null
  EXPECT_EQ(dataset_.RecordCount(), 0);
  dataset_.Close();
  // A marker inside a comment does not count as a use, so the declared variable is now left over
  // and the open is refused.
  dataset_.SQL().SetText("select * from rb_item -- :itemid");
  EXPECT_EQ(OpenError(dataset_),
            "ORA-01036: illegal variable name/number (:ITEMID is declared but not used)");
  EXPECT_FALSE(dataset_.Active());
}

TEST_F(OracleDataSetTest, DeclaredFieldsAreCheckedAtOpen) {
  dataset_.SQL().Add("select item.*, item.rowid from rb_item item");
  // Once fields are declared, only those exist: the query returns seven columns, the dataset has
  // three fields. Integer is accepted for a NUMBER(10) column, and names match in either case.
  dataset_.DeclareField(FieldDef{"ITEM_ID", FieldType::Integer, 0, false, false, true});
  dataset_.DeclareField(FieldDef{"item_name", FieldType::String, 200, false, false, false});
  dataset_.DeclareField(FieldDef{"TEMPLATE", FieldType::Memo, 0, false, false, true});
  dataset_.Open();
  EXPECT_EQ(dataset_.FieldCount(), 3);
  EXPECT_EQ(dataset_.FieldByName("ITEM_NAME").Size(), 60);  // lowered to the column's
  EXPECT_EQ(dataset_.FieldByName("ITEM_NAME").AsString(),
            "Üye Listesi");  // not Visible, still read
  dataset_.Close();

  OracleDataSet missing(session_, "missing");
  missing.SQL().Add("select item_id from rb_item");
  missing.DeclareField(FieldDef{"RAPORADI", FieldType::String, 100, false, false, true});
  EXPECT_EQ(OpenError(missing), "Field 'RAPORADI' not found");

  OracleDataSet mismatch(session_, "mismatch");
  mismatch.SQL().Add("select item_name, olusturma from rb_item");
  // The declared type is compared with the column's, and a DATE column does not pass as String.
  // The message names both types, with Number appearing as Float.
  mismatch.DeclareField(FieldDef{"OLUSTURMA", FieldType::String, 10, false, false, true});
  EXPECT_EQ(OpenError(mismatch),
            "Type mismatch for field 'OLUSTURMA', expecting: String actual: DateTime");
  OracleDataSet number(session_, "number");
  number.SQL().Add("select item_name from rb_item");
  number.DeclareField(FieldDef{"ITEM_NAME", FieldType::Number, 0, false, false, true});
  EXPECT_EQ(OpenError(number),
            "Type mismatch for field 'ITEM_NAME', expecting: Float actual: String");
}

// SQLite keeps whatever a VARCHAR column is given: a declared text(n) field
// gives n characters, counted as characters, the way Oracle would have
// stored them. Fields taken from the columns are read whole.
TEST_F(OracleDataSetTest, DeclaredTextFieldsGiveAtMostTheirSizeInCharacters) {
  store_.Execute("rapor",
                 "create table kurumtanimlari (telefon1 VARCHAR2(15), kurumadi VARCHAR2(100),"
                 " posta VARCHAR2(5));"
                 "insert into kurumtanimlari values ('0 (312) 555 12 34 dahili 9', 'Şirket', "
                 "'ĞĞĞĞĞĞĞ');"
                 "insert into kurumtanimlari values ('0312', 'Kısa', 'Ğ')");
  struct Cut {
    const char* field;
    int size;
    std::vector<std::string> values;
  };
  // Blanks are trimmed before the cut, not after it: the phone number is cut right behind a blank,
  // and that blank stays in the expected text. Cutting POSTA at 5 bytes would split the third
  // letter.
  const Cut cuts[] = {
      {"TELEFON1", 15, {"0 (312) 555 12 ", "0312"}},  // 26 characters, 15 printed
      {"POSTA", 5, {"ĞĞĞĞĞ", "Ğ"}},                   // 14 bytes, 5 characters
      {"KURUMADI", 3, {"Şir", "Kıs"}},                // a smaller declaration stays
  };
  OracleDataSet declared(session_, "Ora_KurumTanimlar");
  declared.SQL().Add("select * from kurumtanimlari");
  for (const Cut& cut : cuts)
    declared.DeclareField(FieldDef{cut.field, FieldType::String, cut.size});
  declared.Open();
  for (const Cut& cut : cuts) EXPECT_EQ(Column(declared, cut.field), cut.values) << cut.field;

  OracleDataSet columns(session_, "DsRapor");
  columns.SQL().Add("select telefon1 from kurumtanimlari");
  columns.Open();
  EXPECT_EQ(columns.FieldByName("TELEFON1").AsString(), "0 (312) 555 12 34 dahili 9");
}

TEST_F(OracleDataSetTest, CalculatedFieldsAreFilledForEveryRowBroughtIn) {
  dataset_.SQL().Add("select kurumunvani from adr.kurum order by kurumno");
  // Calculated fields alone are enough to replace the fields taken from the columns, so the
  // dataset ends up with two fields and kurumunvani is not among them.
  dataset_.AddCalculatedField("Parametre1", 300);
  dataset_.AddCalculatedField("Parametre6", 3);
  int calls = 0;
  // The counter goes into the value, so a second calculation of the same row would change its
  // text. Opening on demand brings in one row and makes call 1, the first Next makes call 2, and
  // the Next that finds no further row makes none.
  dataset_.OnCalcFields = [&calls](OracleDataSet& dataset) {
    ++calls;
    dataset.FieldByName("PARAMETRE1").SetAsString("Değer " + std::to_string(calls));
    dataset.FieldByName("parametre6").SetAsString("ŞŞŞŞŞ");
  };
  dataset_.SetQueryAllRecords(false);
  dataset_.Open();
  ASSERT_EQ(dataset_.FieldCount(), 2);  // the query's column has no field
  EXPECT_EQ(dataset_.Fields(0).FieldName(), "Parametre1");
  EXPECT_EQ(dataset_.Fields(0).AsString(), "Değer 1");
  EXPECT_EQ(dataset_.Fields(1).AsString(), "ŞŞŞ");  // cut to three characters
  dataset_.Next();
  EXPECT_EQ(dataset_.Fields(0).AsString(), "Değer 2");
  dataset_.Next();
  EXPECT_TRUE(dataset_.Eof());
  EXPECT_EQ(calls, 2);
}

TEST_F(OracleDataSetTest, OnDemandFetchesRowsAsTheyAreRead) {
  dataset_.SetQueryAllRecords(false);
  dataset_.SQL().Add("select item_id from rb_item order by item_id");
  dataset_.Open();
  // RecordCount counts the rows fetched so far, not the rows of the result: 1 after the open, 2
  // after one Next, and 3 once a walk has reached the end.
  EXPECT_EQ(dataset_.RecordCount(), 1);
  dataset_.Next();
  EXPECT_EQ(dataset_.RecordCount(), 2);
  // Going back reads rows already kept, so moving to the start loses nothing that was fetched.
  dataset_.First();
  EXPECT_EQ(dataset_.FieldByName("ITEM_ID").AsString(), "1");
  EXPECT_EQ(Column(dataset_, "ITEM_ID"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(dataset_.RecordCount(), 3);
  dataset_.Open();  // already open: nothing happens
  EXPECT_EQ(dataset_.RecordCount(), 3);
}

// Two results are left half read on one session while a third query runs to its end. Both must
// then deliver their remaining rows, each from its own result.
TEST_F(OracleDataSetTest, OnDemandDatasetsKeepTheirRowsWhileOthersRun) {
  OracleDataSet first(session_, "first");
  first.SetQueryAllRecords(false);
  first.SQL().Add("select item_id from rb_item order by item_id");
  first.Open();
  OracleDataSet second(session_, "second");
  second.SetQueryAllRecords(false);
  second.SQL().Add("select kurumno from adr.kurum order by kurumno");
  second.Open();
  dataset_.SQL().Add("select count(*) as n from adr.ortaklar");
  dataset_.Open();
  EXPECT_EQ(dataset_.FieldByName("N").AsString(), "4");
  EXPECT_EQ(Column(first, "ITEM_ID"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Column(second, "KURUMNO"), (std::vector<std::string>{"1", "2"}));
}

// Each bad text is refused, with the reason of the layer or the driver, and
// the dataset stays closed: none is run as something else, none crashes.
TEST_F(OracleDataSetTest, BadTextIsRefusedWithItsReason) {
  const struct {
    const char* text;
    const char* reason;
  } texts[] = {
      {"", "incomplete input"},
      {"   ", "incomplete input"},
      {";", "incomplete input"},
      {"-- only a comment", "incomplete input"},
      {"select", "incomplete input"},
      {"select * from no_such_table", "no such table: no_such_table"},
      {"select '", "Unterminated string in the SQL text, from line 1"},
      {"select * from rb_item where item_id = :", "unrecognized token: \":\""},
      {"select 1 from rb_item where x = 'a'(+)", "Outer join (+) must follow a column"},
      {"select \"unterminated from rb_item",
       "Unterminated quoted name in the SQL text, from line 1"},
      {"select item_id(+) from rb_item", "Outer join (+) is supported only in the WHERE clause"},
  };
  for (const auto& entry : texts) {
    OracleDataSet dataset(session_, "bad");
    dataset.SQL().SetText(entry.text);
    try {
      dataset.Open();
      ADD_FAILURE() << "ran: " << entry.text;
    } catch (const OracleError& error) {
      EXPECT_NE(std::string(error.what()).find(entry.reason), std::string::npos)
          << entry.text << ": " << error.what();
    }
    EXPECT_FALSE(dataset.Active()) << entry.text;
  }
}

TEST_F(OracleDataSetTest, PartnerRowsComeWhetherTheyNameAPersonAnInstitutionOrNeither) {
  OracleDataSet partners(session_, "ora_ortaklar");
  partners.SQL().Add(
      "SELECT ORTAK.*,KISI.ADI,KISI.SOYADI,ORTAKKURUM.KURUMUNVANI FROM ADR.ORTAKLAR ORTAK,"
      " ADR.KISI KISI,ADR.KURUM KURUM,ADR.KURUM ORTAKKURUM ");
  // The (+) marks the side that may be missing and stands on either side of the equals sign.
  // Without it on KISI and ORTAKKURUM, a partner row would need both a person and an institution,
  // and none of the three rows of institution 1 has both.
  partners.SQL().Add(
      "WHERE  ORTAK.ORTAKKISINO =  KISI.KISINO(+) AND KURUM.KURUMNO = ORTAK.KURUMNO(+) AND "
      "ORTAKKURUM.KURUMNO(+) = ORTAK.ORTAKKURUMNO AND ORTAK.KURUMNO = :KURUMNO");
  partners.DeclareVariable("KURUMNO", VariableType::Integer);
  partners.SetVariable(0, "1");
  partners.Open();
  std::vector<std::string> names;
  for (int index = 0; index < partners.FieldCount(); ++index)
    names.push_back(partners.Fields(index).FieldName());
  EXPECT_EQ(names, (std::vector<std::string>{"KURUMNO", "ORTAKKISINO", "ORTAKKURUMNO", "PAY", "ADI",
                                             "SOYADI", "KURUMUNVANI"}));
  // The query has no ORDER BY, so the rows are compared without regard to their order. A multiset
  // rather than a set still shows a row that comes twice.
  std::multiset<std::string> rows;
  for (partners.First(); !partners.Eof(); partners.Next()) {
    rows.insert(partners.FieldByName("PAY").AsString() + "|" +
                partners.FieldByName("ADI").AsString() + "|" +
                partners.FieldByName("SOYADI").AsString() + "|" +
                partners.FieldByName("KURUMUNVANI").AsString());
  }
  EXPECT_EQ(rows, (std::multiset<std::string>{"50|Ayşe|Öztürk|", "30|||Ortak AŞ", "20|||"}));
}

// A stored text keeps its member filter, however it is written:
// - a CR alone is no line break to SQLite, so the rest of a "--" line stays
//   a comment (and a string keeps its CR: 'a\rb' is three characters);
// - Oracle reads a parenthesised AND condition by its parts, so a member
//   filter in it stays in WHERE and never goes into an outer join's ON,
//   where it would let every other member's rows through.
TEST_F(OracleDataSetTest, AStoredTextKeepsItsMemberFilterHoweverItIsWritten) {
  // In the first text, a comment ending at the CR would let OR 1 = 1 through and return
  // institution 2 as well. In the last two, institution 1 joins its three partner rows and so
  // appears three times; a filter moved into ON would add institution 2. The last text also closes
  // its brackets after a comment that a real line feed ends.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"SELECT KURUMNO FROM ADR.KURUM WHERE KURUMNO = :KURUMNO -- not\rOR 1 = 1", {"1"}},
      {"SELECT LENGTH('a\rb') AS KURUMNO FROM ADR.KURUM WHERE KURUMNO = :KURUMNO", {"3"}},
      {"SELECT K.KURUMNO FROM ADR.KURUM K, ADR.ORTAKLAR O "
       "WHERE (K.KURUMNO = :KURUMNO AND O.KURUMNO(+) = K.KURUMNO)",
       {"1", "1", "1"}},
      {"SELECT K.KURUMNO FROM ADR.KURUM K, ADR.ORTAKLAR O "
       "WHERE ((O.KURUMNO(+) = K.KURUMNO) AND (K.KURUMNO = :KURUMNO -- üye\n))",
       {"1", "1", "1"}},
  };
  for (const auto& [text, rows] : cases) {
    OracleDataSet dataset(session_, "uye");
    dataset.SQL().SetText(text);
    // The variable is a String while KURUMNO is a NUMBER column, so the text 1 must still match
    // the number 1.
    dataset.DeclareVariable("KURUMNO", VariableType::String);
    dataset.SetVariable(0, "1");
    dataset.Open();
    EXPECT_EQ(Column(dataset, "KURUMNO"), rows) << text;
  }
}

}  // namespace
}  // namespace kavrelin::oracle
