// The data module's components as built: every SQL text to the character
// and the settings that templates and the explorer depend on.
#include "dmmaindll/dm_dllrapor.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/report/template_model.h"

namespace kavrelin {
namespace {

// One row of the table below. It holds a pointer to member rather than an object, so the rows can
// be built before any module exists and then applied to whichever module the test creates.
struct SqlCase {
  const char* component;
  oracle::OracleDataSet Tdm_DLLRapor::*dataset;
  // Compared whole, so a missing final CR LF or a collapsed double blank fails the test.
  std::string text;
};

// Each line followed by CR LF; double and trailing blanks are part of the text.
TEST(Tdm_DLLRapor, SqlTextsAreExact) {
  // Adjacent literals join with nothing between them: a line break in this source adds no
  // character, and only a written \r\n does. Oraitem1, for example, is two lines of SQL although
  // it is split over more literals. The member template_ carries an underscore because template is
  // a C++ keyword; its component name has none.
  const SqlCase cases[] = {
      {"DsRapor", &Tdm_DLLRapor::DsRapor, "Select 'can' from adr.kurum where rownum <2\r\n"},
      {"Oraitem1", &Tdm_DLLRapor::Oraitem1,
       "select item.*,item.rowid from rb_item item where item.item_id = :itemid\r\norder by "
       "raporadi\r\n"},
      {"OraFolder", &Tdm_DLLRapor::OraFolder, "select * from rb_folder\r\n"},
      {"ora_label", &Tdm_DLLRapor::ora_label,
       "Select label.*,label.rowid from rapor.parametre label where label.itemid =:itemid\r\n"},
      {"Ora_SQL", &Tdm_DLLRapor::Ora_SQL, "Select * from rapor.rb_sql where sqlid =:sqlid\r\n"},
      {"Ora_SqlListesi", &Tdm_DLLRapor::Ora_SqlListesi,
       "Select rapor.*,rapor.rowid  from rapor.rb_sql rapor\r\n"},
      {"template", &Tdm_DLLRapor::template_, "select * from rapor.template\r\n"},
      {"Ora_Parametreler", &Tdm_DLLRapor::Ora_Parametreler,
       "Select kurumunvani from adr.kurum\r\n"},
      {"ora_yetkililer", &Tdm_DLLRapor::ora_yetkililer,
       "SELECT YETKILI.*,KISI.ADI AS YETKILIADI,KISI.SOYADI AS YETKILISOYADI FROM UYE.YETKILI "
       "YETKILI,ADR.KISI KISI "
       "WHERE \r\nKISI.KISINO = YETKILI.KISINO and YETKILI.KURUMNO = :KURUMNO\r\n"},
      {"ora_ortaklar", &Tdm_DLLRapor::ora_ortaklar,
       "SELECT ORTAK.*,KISI.ADI,KISI.SOYADI,ORTAKKURUM.KURUMUNVANI FROM ADR.ORTAKLAR ORTAK, "
       "ADR.KISI KISI,ADR.KURUM "
       "KURUM,ADR.KURUM ORTAKKURUM \r\nWHERE  ORTAK.ORTAKKISINO =  KISI.KISINO(+) AND "
       "KURUM.KURUMNO = "
       "ORTAK.KURUMNO(+) AND ORTAKKURUM.KURUMNO(+) = ORTAK.ORTAKKURUMNO AND ORTAK.KURUMNO = "
       ":KURUMNO\r\n"},
      {"ora_adresler", &Tdm_DLLRapor::ora_adresler,
       "SELECT ADRES.*,IL.ILADI,ILCE.ILCEADI,TIP.ADRESTIPI AS ADRTIPI  FROM ADR.ADRES ADRES, "
       "ADR.IL IL ,ADR.ILCE "
       "ILCE, ADR.ADRESTIPI TIP WHERE  TIP.ADRESTIPIKODU = ADRES.ADRESTIPIKODU AND\r\nADRES.ILKODU "
       "= IL.ILKODU AND "
       "ADRES.ILCEKODU = ILCE.ILCEKODU AND ADRES.KURUMNO = :KURUMNO\r\n"},
      {"ora_telefonlar", &Tdm_DLLRapor::ora_telefonlar,
       "SELECT TELEFON.*,TELEFONTIPI.* FROM ADR.TELEFON TELEFON,ADR.TELEFONTIPI TELEFONTIPI "
       "\r\nWHERE "
       "TELEFON.TELEFONTIPIKODU = TELEFONTIPI.TELEFONTIPIKODU AND TELEFON.KURUMNO = :KURUMNO\r\n"},
      {"ora_tanimlar", &Tdm_DLLRapor::ora_tanimlar,
       "select * from rapor.tanim where tanimid=:tanimid\r\n"},
      {"Ora_orjsql", &Tdm_DLLRapor::Ora_orjsql,
       "select * from rapor.sabitsqller where sabitsqlid =:sabitsqlid\r\n"},
      {"Ora_KurumTanimlar", &Tdm_DLLRapor::Ora_KurumTanimlar,
       "select * from rapor.kurumtanimlari\r\n"},
      {"ora_itemliste1", &Tdm_DLLRapor::ora_itemliste1,
       "Select item.*,item.rowid from rapor.rb_item item where item.sqlid =:sqlid1\r\n"},
      {"ora_raporto", &Tdm_DLLRapor::ora_raporto,
       "select item.*,item.rowid from rapor.rb_item item where item.item_id= :item_id\r\n"},
      {"Ora_SqlAd", &Tdm_DLLRapor::Ora_SqlAd,
       "Select rapor.*,rapor.rowid  from rapor.rb_sql rapor where rapor.sqlid = :sqlid\r\n"},
      {"Ora_odabolge1", &Tdm_DLLRapor::Ora_odabolge1, "select * from adr.odabolge\r\n"},
      {"ora_tsmbolge1", &Tdm_DLLRapor::ora_tsmbolge1, "select * from adr.ticaretsicilbolgesi\r\n"},
      {"ora_kurumno1", &Tdm_DLLRapor::ora_kurumno1, ""},
  };
  // Never logged on: the loop reads only what construction has set up.
  Tdm_DLLRapor module;
  for (const SqlCase& sql_case : cases) {
    // The checks below run once per row from the same source lines, so a failure needs the
    // component's name to be traced to its row.
    SCOPED_TRACE(sql_case.component);
    // The member access binds tighter than .*, so sql_case.dataset is read first and then applied
    // to module.
    oracle::OracleDataSet& dataset = module.*sql_case.dataset;
    EXPECT_EQ(dataset.Name(), sql_case.component);
    EXPECT_EQ(dataset.SQL().Text(), sql_case.text);
    // Construction must leave the datasets closed; opening belongs to the logon.
    EXPECT_FALSE(dataset.Active());
  }
}

TEST(Tdm_DLLRapor, VariablesAndFetchModes) {
  Tdm_DLLRapor module;
  // Holds plain object pointers, unlike SqlCase, so the module has to be declared before the table
  // and outlive it.
  struct VariableCase {
    oracle::OracleDataSet* dataset;
    // Written with its leading colon and in upper case, whatever the case in the SQL text:
    // ora_itemliste1 has :sqlid1 there and :SQLID1 here.
    const char* variable;  // nullptr: none
    // Not derivable from the variable: ora_itemliste1 has one and expects false, while DsRapor has
    // none and expects true.
    bool all_rows;
  };
  const VariableCase cases[] = {
      {&module.DsRapor, nullptr, true},           {&module.Oraitem1, ":ITEMID", true},
      {&module.OraFolder, nullptr, true},         {&module.ora_label, ":ITEMID", true},
      {&module.Ora_SQL, ":SQLID", true},          {&module.Ora_SqlListesi, nullptr, false},
      {&module.template_, nullptr, false},        {&module.Ora_Parametreler, nullptr, false},
      {&module.ora_yetkililer, ":KURUMNO", true}, {&module.ora_ortaklar, ":KURUMNO", true},
      {&module.ora_adresler, ":KURUMNO", true},   {&module.ora_telefonlar, ":KURUMNO", true},
      {&module.ora_tanimlar, ":TANIMID", true},   {&module.Ora_orjsql, ":SABITSQLID", true},
      {&module.ora_itemliste1, ":SQLID1", false}, {&module.ora_raporto, ":ITEM_ID", true},
      {&module.Ora_SqlAd, ":SQLID", true},        {&module.ora_tsmbolge1, nullptr, false},
  };
  for (const VariableCase& variable_case : cases) {
    SCOPED_TRACE(variable_case.dataset->Name());
    // Exact count, so a surplus variable fails as well as a missing one. Ora_SQL expects 1,
    // OraFolder 0.
    EXPECT_EQ(variable_case.dataset->VariableCount(), variable_case.variable ? 1 : 0);
    // Rows with nullptr have no variable at index 0 to read and no name to compare it with.
    if (variable_case.variable) {
      EXPECT_EQ(variable_case.dataset->VariableName(0), variable_case.variable);
    }
    EXPECT_EQ(variable_case.dataset->QueryAllRecords(), variable_case.all_rows);
  }
}

TEST(Tdm_DLLRapor, PipelinesAndReportComponents) {
  Tdm_DLLRapor module;
  // Here the user name differs from the component name, unlike the six pipelines in the loop
  // below, where the two must be equal.
  EXPECT_EQ(module.Pip_Folder.UserName, "Pip_item1");
  EXPECT_FALSE(module.Pip_item.Visible);
  EXPECT_FALSE(module.Pip_Folder.Visible);
  EXPECT_FALSE(module.Pip_Rapor.SkipWhenNoRecords);
  EXPECT_FALSE(module.parametreler.SkipWhenNoRecords);
  EXPECT_TRUE(module.adresler.SkipWhenNoRecords);
  // The single quotes belong to the field name: it is the unaliased literal 'can' from the DsRapor
  // query, in upper case.
  EXPECT_EQ(module.Pip_Rapor.FieldNames(), std::vector<std::string>{"'CAN'"});
  // Order counts as well as content, since vectors compare element by element. The extra
  // parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(module.kurumtanimlari.FieldNames(),
            (std::vector<std::string>{"KURUMADI", "YETKILIADI", "SAYI", "KURUMADRES", "EMAIL",
                                      "TELEFON1", "TELEFON2", "FAKS"}));
  for (engine::DBPipeline* pipeline :
       {&module.parametreler, &module.ortaklar, &module.yetkililer, &module.adresler,
        &module.telefonlar, &module.kurumtanimlari}) {
    EXPECT_EQ(pipeline->UserName, pipeline->Name());
    EXPECT_TRUE(pipeline->OpenDataSource);
    EXPECT_FALSE(pipeline->CloseDataSource);
  }
  // These links are compared by address: they must lead to components of this same module, not to
  // equal ones elsewhere.
  EXPECT_EQ(module.Rb_Rapor.MainPipeline, &module.Pip_Rapor);
  // The same pipeline serves as the explorer's ItemPipeline below, so the report's template and
  // the explorer's items come from one source, separate from the report's main data.
  EXPECT_EQ(module.Rb_Rapor.DatabaseSettings.data_pipeline, &module.Pip_item);
  EXPECT_EQ(module.Rb_Rapor.DatabaseSettings.template_field, "TEMPLATE");
  EXPECT_EQ(module.Rb_Explorer.FolderPipeline, &module.Pip_Folder);
  EXPECT_EQ(module.Rb_Explorer.ItemPipeline, &module.Pip_item);
  EXPECT_EQ(module.Rb_Explorer.Designer, &module.Rb_Designer);
  EXPECT_EQ(module.Rb_Designer.DesignReport, &module.Rb_Rapor);
  EXPECT_FALSE(module.euOracleSession.Connected());
  EXPECT_TRUE(module.euOracleSession.RollbackOnDisconnect());
}

// The report's own layout stands until a template is loaded; the designer
// and explorer keep the window and data settings report designers rely on.
TEST(Tdm_DLLRapor, OwnLayoutDesignerAndExplorerSettings) {
  Tdm_DLLRapor module;
  // A reference into module, so it is valid only while module lives.
  const engine::OwnLayoutSettings& own = module.Rb_Rapor.OwnDesign;
  // Heights are in micrometres: 20902 is about 20.9 mm.
  EXPECT_EQ(own.title.height_um, 20902);
  EXPECT_EQ(own.header.height_um, 31485);
  EXPECT_TRUE(own.header.dynamic_print_height);
  EXPECT_EQ(own.detail.height_um, 92604);
  EXPECT_EQ(own.footer.height_um, 26194);
  EXPECT_TRUE(own.parameters.empty());
  // ASSERT rather than EXPECT, because the next line indexes element 0 and must not run on an
  // empty vector. The same holds for the variables below.
  ASSERT_EQ(own.global_programs.size(), 1u);
  EXPECT_EQ(own.global_programs[0].name, "Variables");
  ASSERT_EQ(own.global_programs[0].variables.size(), 1u);
  EXPECT_EQ(own.global_programs[0].variables[0].name, "deneme");
  EXPECT_EQ(own.global_programs[0].variables[0].type, "String");
  EXPECT_TRUE(own.global_programs[0].statements.empty());

  // What the engine lays out without a template is that same layout.
  ASSERT_FALSE(module.Rb_Rapor.HasTemplate());
  const engine::Template& current = module.Rb_Rapor.CurrentTemplate();
  // The bands can be absent, so their presence is established before they are dereferenced below.
  ASSERT_TRUE(current.title && current.page_header && current.detail && current.page_footer);
  // Compared with own instead of repeated numbers, so the heights are stated once. The names
  // differ between the two sides: header is page_header and footer is page_footer.
  EXPECT_EQ(current.title->height_um, own.title.height_um);
  EXPECT_EQ(current.page_header->height_um, own.header.height_um);
  EXPECT_EQ(current.detail->height_um, own.detail.height_um);
  EXPECT_EQ(current.page_footer->height_um, own.footer.height_um);

  const engine::DesignerDataSettings& data = module.Rb_Designer.DataSettings;
  EXPECT_EQ(data.database_type, "Oracle");
  EXPECT_EQ(data.collation, "ANSI");
  EXPECT_TRUE(data.guid_as_string && data.case_sensitive && data.allow_edit_sql);
  EXPECT_TRUE(module.Rb_Designer.AllowDataSettingsChange);
  EXPECT_FALSE(module.Rb_Designer.ShowData);
  // Designer first, then explorer. Both tuples must have identical element types, or the braced
  // list would not compile.
  for (auto [position, left, top, width, height] :
       {std::tuple{module.Rb_Designer.Position, module.Rb_Designer.Left, module.Rb_Designer.Top,
                   module.Rb_Designer.Width, module.Rb_Designer.Height},
        std::tuple{module.Rb_Explorer.Position, module.Rb_Explorer.Left, module.Rb_Explorer.Top,
                   module.Rb_Explorer.Width, module.Rb_Explorer.Height}}) {
    EXPECT_EQ(position, engine::WindowPosition::ScreenCenter);
    // One comparison covers all four values, in the order left 100, top 50, width 600, height 400.
    EXPECT_EQ(std::tuple(left, top, width, height), std::tuple(100, 50, 600, 400));
  }
  EXPECT_EQ(module.Rb_Explorer.Caption, "Report Explorer");
  EXPECT_EQ(module.Rb_Designer.Caption, "Report Designer");
}

}  // namespace
}  // namespace kavrelin
