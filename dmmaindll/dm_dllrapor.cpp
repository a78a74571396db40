/*
 * Configures the data module's object graph in one constructor pass: Oracle datasets on one shared
 * session, data sources over some of them, pipelines over data sources, and the report, designer
 * and explorer on top. Rows travel up that chain, from dataset to data source to pipeline to
 * report. No dataset is opened here and no logon is made; the constructor leaves behind a handler
 * that opens the store's datasets once the session logs on. The layers refer to one another by
 * reference or address and by field name, so renaming a column or variable in one place usually
 * means changing it in another.
 */
#include "dmmaindll/dm_dllrapor.h"

#include <initializer_list>

#include "dmmaindll/parameter_fields.h"
#include "platform/render/image.h"

namespace kavrelin {
namespace {

using oracle::FieldDef;
using oracle::FieldType;
using oracle::OracleDataSet;
using oracle::VariableType;

// The SQL texts below are kept character for character as the store's
// reports were written against them: some lines keep a double blank or end
// with a blank, and every line is followed by CR LF when the text is read.
void SetLines(OracleDataSet& dataset, std::initializer_list<const char*> lines) {
  // Whatever text the dataset held goes first, so the result is exactly the lines passed in.
  dataset.SQL().Clear();
  // Only a comma in the caller's list ends a line; adjacent literals without one are joined by the
  // compiler. The text of ora_yetkililer, for instance, is three literals but two lines.
  for (const char* line : lines) dataset.SQL().Add(line);
}

FieldDef Text(const char* name, int size, bool required = false) {
  return FieldDef{name, FieldType::String, size, required};
}
// The size is 0 because only text fields declare a length here; a Memo such as TEMPLATE goes
// through this helper as well and so has no declared limit.
FieldDef Of(const char* name, FieldType type, bool required = false) {
  return FieldDef{name, type, 0, required};
}

void DeclareFields(OracleDataSet& dataset, std::initializer_list<FieldDef> fields) {
  for (const FieldDef& field : fields) dataset.DeclareField(field);
}

// The fields of a report item row, shared by Oraitem1, ora_itemliste1 and
// (with its own differences) ora_raporto.
void DeclareItemFields(OracleDataSet& dataset, bool item_id_required, int raporadi_size,
                       bool with_raportipi) {
  // Eleven fields common to the three item datasets. The parameters carry the differences:
  // Oraitem1 and ora_itemliste1 pass false, 100, false, while ora_raporto makes ITEM_ID required,
  // declares RAPORADI with 50 and adds RAPORTIPI as a twelfth field.
  DeclareFields(dataset, {Of("ITEM_ID", FieldType::Integer, item_id_required),
                          Of("FOLDER_ID", FieldType::Integer), Text("ITEM_NAME", 60),
                          Of("ITEM_SIZE", FieldType::Integer), Of("ITEM_TYPE", FieldType::Integer),
                          Of("MODIFIED", FieldType::Number), Of("DELETED", FieldType::Number),
                          Of("SQLID", FieldType::Number), Text("SERVISTIP", 1),
                          Of("TEMPLATE", FieldType::Memo), Text("RAPORADI", raporadi_size)});
  if (with_raportipi) dataset.DeclareField(Text("RAPORTIPI", 1));
}

// Shared by Ora_SqlListesi and Ora_SqlAd. Ora_SQL reads the same table but declares its own
// fields: there SQL is the required one, not SQLID, and ACIKLAMA and SQLADI are longer (500 and 50
// against 200 and 20).
void DeclareSqlListFields(OracleDataSet& dataset) {
  DeclareFields(dataset, {Text("SQL", 5000), Text("ACIKLAMA", 200),
                          Of("SQLID", FieldType::Number, true), Text("SQLADI", 20)});
}

}  // namespace

// Members are initialised in the order the class declares them, not the order of this list, and
// destroyed in reverse. A data source needs its dataset to outlive it, so each dataset has to be
// declared before the data source over it. The text given to each member is its runtime name;
// template_ has its underscore only because template is a C++ keyword.
Tdm_DLLRapor::Tdm_DLLRapor()
    : DsRapor(euOracleSession, "DsRapor"),
      Oraitem1(euOracleSession, "Oraitem1"),
      OraFolder(euOracleSession, "OraFolder"),
      ora_label(euOracleSession, "ora_label"),
      Ora_SQL(euOracleSession, "Ora_SQL"),
      Ora_SqlListesi(euOracleSession, "Ora_SqlListesi"),
      template_(euOracleSession, "template"),
      Ora_Parametreler(euOracleSession, "Ora_Parametreler"),
      ora_yetkililer(euOracleSession, "ora_yetkililer"),
      ora_ortaklar(euOracleSession, "ora_ortaklar"),
      ora_adresler(euOracleSession, "ora_adresler"),
      ora_telefonlar(euOracleSession, "ora_telefonlar"),
      ora_tanimlar(euOracleSession, "ora_tanimlar"),
      Ora_orjsql(euOracleSession, "Ora_orjsql"),
      Ora_KurumTanimlar(euOracleSession, "Ora_KurumTanimlar"),
      ora_itemliste1(euOracleSession, "ora_itemliste1"),
      ora_raporto(euOracleSession, "ora_raporto"),
      Ora_SqlAd(euOracleSession, "Ora_SqlAd"),
      Ora_odabolge1(euOracleSession, "Ora_odabolge1"),
      ora_tsmbolge1(euOracleSession, "ora_tsmbolge1"),
      ora_kurumno1(euOracleSession, "ora_kurumno1"),
      stored_images(euOracleSession),
      Dts_Rapor("Dts_Rapor", DsRapor),
      Dts_item("Dts_item", Oraitem1),
      Dts_Folder("Dts_Folder", OraFolder),
      Dts_Label("Dts_Label", ora_label),
      Dts_SqlListesi("Dts_SqlListesi", Ora_SqlListesi),
      Dts_Parametre("Dts_Parametre", Ora_Parametreler),
      dts_yetkililer("dts_yetkililer", ora_yetkililer),
      dts_ortaklar("dts_ortaklar", ora_ortaklar),
      dts_adresler("dts_adresler", ora_adresler),
      dts_telefonlar("dts_telefonlar", ora_telefonlar),
      DtS_kurumtanimlar("DtS_kurumtanimlar", Ora_KurumTanimlar),
      Dts_itemliste("Dts_itemliste", ora_itemliste1),
      dts_bolge1("dts_bolge1", Ora_odabolge1),
      Pip_Rapor("Pip_Rapor", &Dts_Rapor),
      Pip_item("Pip_item", &Dts_item),
      Pip_Folder("Pip_Folder", &Dts_Folder),
      parametreler("parametreler", &Dts_Parametre),
      ortaklar("ortaklar", &dts_ortaklar),
      yetkililer("yetkililer", &dts_yetkililer),
      adresler("adresler", &dts_adresler),
      telefonlar("telefonlar", &dts_telefonlar),
      kurumtanimlari("kurumtanimlari", &DtS_kurumtanimlar) {
  // No logon values of its own: Connect1 sets all three before every logon.
  euOracleSession.SetRollbackOnDisconnect(true);
  euOracleSession.SetWaitPointer(true);
  // The handler captures this, so the module must stay at one address for as long as the session
  // can log on. Through Oraac it opens OraFolder, Ora_SqlListesi and template_, which is why their
  // texts must be set before the first logon.
  euOracleSession.AfterLogOn = [this](oracle::OracleSession& sender) {
    euOracleSessionAfterLogOn(sender);
  };
  // The first three calls configure the twenty datasets, each dataset in just one of them, so
  // their order among themselves does not matter. The last call hands the pipelines to the report
  // after SetUpPipelines has named them.
  SetUpDataSets();
  SetUpDetailDataSets();
  SetUpSpareDataSets();
  SetUpPipelines();
  SetUpReportComponents();
}

// There is no logoff step here: Kapat and Hazirla disconnect the session themselves before they
// free a module.
Tdm_DLLRapor::~Tdm_DLLRapor() = default;

void Tdm_DLLRapor::SetUpDataSets() {
  // A placeholder query of at most one row. Its single column is an unaliased literal, which
  // Oracle titles 'CAN' with the quotes included; SetUpPipelines declares a field of that name for
  // Pip_Rapor.
  SetLines(DsRapor, {"Select 'can' from adr.kurum where rownum <2"});
  DsRapor.SetWaitPointer(true);
  // A BLOB of the member's row is a picture (field_image), which the decoder
  // refuses past its limit: the rest of a larger one is not read.
  DsRapor.SetLargestBlob(render::kMaxImageFileBytes);

  // Neither rb_item here nor rb_folder below names a schema, unlike rapor.rb_item in the spare
  // datasets, so Oracle looks them up in the logged-on user's schema or through a synonym. ITEMID
  // is declared as text, whereas ora_label declares its ITEMID as an integer.
  SetLines(Oraitem1, {"select item.*,item.rowid from rb_item item where item.item_id = :itemid",
                      "order by raporadi"});
  Oraitem1.DeclareVariable("ITEMID", VariableType::String);
  DeclareItemFields(Oraitem1, false, 100, false);
  Oraitem1.SetWaitPointer(true);

  SetLines(OraFolder, {"select * from rb_folder"});
  OraFolder.SetWaitPointer(true);

  SetLines(ora_label,
           {"Select label.*,label.rowid from rapor.parametre label where label.itemid =:itemid"});
  ora_label.DeclareVariable("ITEMID", VariableType::Integer);
  DeclareFields(ora_label, {Text("PARAMETRE1", 50), Text("PARAMETRE2", 50), Text("PARAMETRE3", 50),
                            Text("PARAMETRE4", 50), Text("PARAMETRE5", 50), Text("PARAMETRE6", 30),
                            Text("PARAMETRE7", 30), Text("PARAMETRE8", 30), Text("PARAMETRE9", 30),
                            Text("PARAMETRE10", 30), Of("ITEMID", FieldType::Number, true)});
  ora_label.SetWaitPointer(true);

  SetLines(Ora_SQL, {"Select * from rapor.rb_sql where sqlid =:sqlid"});
  Ora_SQL.DeclareVariable("SQLID", VariableType::Integer);
  DeclareFields(Ora_SQL, {Text("SQL", 5000, true), Text("ACIKLAMA", 500),
                          Of("SQLID", FieldType::Number), Text("SQLADI", 50)});
  Ora_SQL.SetWaitPointer(true);

  // Two blanks before "from", as the text has always been.
  SetLines(Ora_SqlListesi, {"Select rapor.*,rapor.rowid  from rapor.rb_sql rapor"});
  DeclareSqlListFields(Ora_SqlListesi);
  // This dataset is opened at every logon, so its rows are fetched on demand rather than all at
  // once; the session run in LogOnAndReadDefinitions ends that fetching.
  Ora_SqlListesi.SetQueryAllRecords(false);
  Ora_SqlListesi.SetWaitPointer(true);

  SetLines(template_, {"select * from rapor.template"});
  template_.DeclareField(Text("TEMPLATE", 2500));
  template_.SetQueryAllRecords(false);
  template_.SetWaitPointer(true);

  // The query only gives the rows; the ten values are calculated fields.
  SetLines(Ora_Parametreler, {"Select kurumunvani from adr.kurum"});
  // Names and lengths come from kParameterFields, so a value is added or resized in that table and
  // not here.
  for (const ParameterField& field : kParameterFields) {
    Ora_Parametreler.AddCalculatedField(field.name, static_cast<int>(field.length));
  }
  // The query has no where clause and would return a row for every record of adr.kurum; fetching
  // on demand avoids reading them all when the dataset is opened.
  Ora_Parametreler.SetQueryAllRecords(false);
  Ora_Parametreler.SetWaitPointer(true);
}

// The first four datasets hold the member's details and each has KURUMNO as its one variable.
// DataSource::OpenForLink relies on that: it rebinds a dataset only when its single variable has
// the name of the linking field, so renaming KURUMNO or adding a second variable would stop the
// link.
void Tdm_DLLRapor::SetUpDetailDataSets() {
  SetLines(ora_yetkililer, {"SELECT YETKILI.*,KISI.ADI AS YETKILIADI,KISI.SOYADI AS YETKILISOYADI "
                            "FROM UYE.YETKILI YETKILI,ADR.KISI KISI WHERE ",
                            "KISI.KISINO = YETKILI.KISINO and YETKILI.KURUMNO = :KURUMNO"});
  ora_yetkililer.DeclareVariable("KURUMNO", VariableType::Integer);

  // A partner can be a person or an organisation, so both lookups are outer joins. A row with no
  // ORTAKKISINO but ORTAKKURUMNO 7 is kept, with ADI and SOYADI null and KURUMUNVANI taken from
  // organisation 7. The last condition is not an outer one, so a member without partners gives no
  // rows.
  SetLines(ora_ortaklar,
           {"SELECT ORTAK.*,KISI.ADI,KISI.SOYADI,ORTAKKURUM.KURUMUNVANI FROM ADR.ORTAKLAR ORTAK, "
            "ADR.KISI KISI,ADR.KURUM KURUM,ADR.KURUM ORTAKKURUM ",
            "WHERE  ORTAK.ORTAKKISINO =  KISI.KISINO(+) AND KURUM.KURUMNO = ORTAK.KURUMNO(+) AND "
            "ORTAKKURUM.KURUMNO(+) = ORTAK.ORTAKKURUMNO AND ORTAK.KURUMNO = :KURUMNO"});
  ora_ortaklar.DeclareVariable("KURUMNO", VariableType::Integer);

  // These are inner joins: an address whose type, province or district code has no match is left
  // out. The first line ends in AND with no blank after it; the CR LF that follows each line is
  // what separates it from ADRES.ILKODU.
  SetLines(
      ora_adresler,
      {"SELECT ADRES.*,IL.ILADI,ILCE.ILCEADI,TIP.ADRESTIPI AS ADRTIPI  FROM ADR.ADRES ADRES, "
       "ADR.IL IL ,ADR.ILCE ILCE, ADR.ADRESTIPI TIP WHERE  TIP.ADRESTIPIKODU = ADRES.ADRESTIPIKODU "
       "AND",
       "ADRES.ILKODU = IL.ILKODU AND ADRES.ILCEKODU = ILCE.ILCEKODU AND ADRES.KURUMNO = :KURUMNO"});
  ora_adresler.DeclareVariable("KURUMNO", VariableType::Integer);
  DeclareFields(
      ora_adresler,
      {Of("ADRESNO", FieldType::Number, true), Of("KURUMNO", FieldType::Number),
       Of("ADRESTIPIKODU", FieldType::Number), Of("KISINO", FieldType::Number),
       Text("ADRESSATIRI1", 50), Text("ADRESSATIRI2", 50), Text("POSTAKODU", 5), Text("SEMT", 50),
       Of("ILKODU", FieldType::Number), Of("ILCEKODU", FieldType::Number),
       Of("ULKEKODU", FieldType::Number), Text("YAZISMAADRESI", 1), Text("GECERSIZ", 1),
       Of("OLUSTURMATARIHI", FieldType::DateTime), Of("DEGISTIRMETARIHI", FieldType::DateTime),
       Text("ILADI", 50, true), Text("ILCEADI", 50, true), Text("ADRTIPI", 50)});

  SetLines(ora_telefonlar,
           {"SELECT TELEFON.*,TELEFONTIPI.* FROM ADR.TELEFON TELEFON,ADR.TELEFONTIPI TELEFONTIPI ",
            "WHERE TELEFON.TELEFONTIPIKODU = TELEFONTIPI.TELEFONTIPIKODU AND TELEFON.KURUMNO = "
            ":KURUMNO"});
  ora_telefonlar.DeclareVariable("KURUMNO", VariableType::Integer);

  // tanimgetir binds this variable by position 0, so TANIMID must remain the first one declared.
  // The id length of 15 is just enough for ADRES_PARAMETRE, which is 15 characters long.
  SetLines(ora_tanimlar, {"select * from rapor.tanim where tanimid=:tanimid"});
  ora_tanimlar.DeclareVariable("TANIMID", VariableType::String);
  DeclareFields(ora_tanimlar,
                {Text("TANIMID", 15, true), Text("TANIMDEGERI", 100, true), Text("ACIKLAMA", 100)});

  SetLines(Ora_orjsql, {"select * from rapor.sabitsqller where sabitsqlid =:sabitsqlid"});
  Ora_orjsql.DeclareVariable("SABITSQLID", VariableType::Integer);
  DeclareFields(Ora_orjsql, {Of("SABITSQLID", FieldType::Number, true), Text("SQL", 5000),
                             Text("ACIKLAMA", 1500)});

  SetLines(Ora_KurumTanimlar, {"select * from rapor.kurumtanimlari"});
  // SetUpPipelines repeats these eight names and lengths in the same order for the kurumtanimlari
  // pipeline; the two lists have to change together.
  DeclareFields(Ora_KurumTanimlar, {Text("KURUMADI", 100), Text("YETKILIADI", 100),
                                    Text("SAYI", 50), Text("KURUMADRES", 255), Text("EMAIL", 70),
                                    Text("TELEFON1", 15), Text("TELEFON2", 15), Text("FAKS", 15)});
}

// Datasets that no operation opens: they record further columns of the
// tables for report designers. The key sequences of ora_itemliste1
// (ITEM_ID_SEQ) and Ora_SqlListesi (ITEM_IDSQL) only act on inserts, which
// this library never makes.
void Tdm_DLLRapor::SetUpSpareDataSets() {
  SetLines(ora_itemliste1,
           {"Select item.*,item.rowid from rapor.rb_item item where item.sqlid =:sqlid1"});
  // The variable is SQLID1, not SQLID as in Ora_SQL and Ora_SqlAd, and the name must match the
  // :sqlid1 in the text above.
  ora_itemliste1.DeclareVariable("SQLID1", VariableType::String);
  DeclareItemFields(ora_itemliste1, false, 100, false);
  ora_itemliste1.SetQueryAllRecords(false);
  ora_itemliste1.SetWaitPointer(true);

  SetLines(ora_raporto,
           {"select item.*,item.rowid from rapor.rb_item item where item.item_id= :item_id"});
  ora_raporto.DeclareVariable("ITEM_ID", VariableType::Integer);
  DeclareItemFields(ora_raporto, true, 50, true);
  ora_raporto.SetWaitPointer(true);

  SetLines(Ora_SqlAd,
           {"Select rapor.*,rapor.rowid  from rapor.rb_sql rapor where rapor.sqlid = :sqlid"});
  Ora_SqlAd.DeclareVariable("SQLID", VariableType::String);
  DeclareSqlListFields(Ora_SqlAd);

  SetLines(Ora_odabolge1, {"select * from adr.odabolge"});
  DeclareFields(Ora_odabolge1,
                {Of("ODABOLGEKODU", FieldType::Number, true), Text("ODABOLGEADI", 100, true)});
  Ora_odabolge1.SetWaitPointer(true);

  SetLines(ora_tsmbolge1, {"select * from adr.ticaretsicilbolgesi"});
  DeclareFields(ora_tsmbolge1, {Of("TSMBOLGESIKODU", FieldType::Number, true),
                                Text("TSMBOLGESITANIMI", 100, true), Text("TSMACIKLAMA", 30)});
  ora_tsmbolge1.SetQueryAllRecords(false);
  ora_tsmbolge1.SetWaitPointer(true);
}

void Tdm_DLLRapor::SetUpPipelines() {
  // Pip_Folder is left out because it gets a user name different from its own just after the loop.
  for (engine::DBPipeline* pipeline : {&Pip_Rapor, &Pip_item, &parametreler, &ortaklar, &yetkililer,
                                       &adresler, &telefonlar, &kurumtanimlari}) {
    pipeline->UserName = pipeline->Name();
  }
  Pip_Folder.UserName = "Pip_item1";  // the name designers have always seen

  Pip_Rapor.RefreshAfterPost = true;
  Pip_Rapor.SkipWhenNoRecords = false;
  // The quotes are part of the field name: it has to equal the column title Oracle gives the
  // literal in DsRapor's placeholder query.
  Pip_Rapor.DeclareField({"'CAN'", "'CAN'", 0, 0, 0});
  Pip_item.RefreshAfterPost = true;
  // Pip_item and Pip_Folder feed the report store behind Rb_Explorer and the template settings,
  // not the printed data, and are the two pipelines marked not visible.
  Pip_item.Visible = false;
  Pip_Folder.RefreshAfterPost = true;
  Pip_Folder.Visible = false;
  parametreler.RefreshAfterPost = true;
  parametreler.SkipWhenNoRecords = false;

  struct Declared {
    const char* name;
    int length;
  };
  // Positions count from 0 in list order: KURUMADI gets 0, SAYI 2 and FAKS 7. Inserting a field in
  // the middle shifts those after it.
  int position = 0;
  for (const Declared& field :
       {Declared{"KURUMADI", 100}, Declared{"YETKILIADI", 100}, Declared{"SAYI", 50},
        Declared{"KURUMADRES", 255}, Declared{"EMAIL", 70}, Declared{"TELEFON1", 15},
        Declared{"TELEFON2", 15}, Declared{"FAKS", 15}}) {
    kurumtanimlari.DeclareField({field.name, field.name, field.length, field.length, position++});
  }
}

void Tdm_DLLRapor::SetUpReportComponents() {
  // Unlike the naming loop, this list includes Pip_Folder, so all nine pipelines reach the report.
  // A new pipeline must be added here as well as to the constructor.
  for (engine::DBPipeline* pipeline : {&Pip_Rapor, &Pip_item, &Pip_Folder, &parametreler, &ortaklar,
                                       &yetkililer, &adresler, &telefonlar, &kurumtanimlari}) {
    Rb_Rapor.AddPipeline(pipeline);
  }
  // From here on the components hold addresses of other members of this module, so it cannot be
  // copied or moved without leaving them pointing at the old object.
  Rb_Rapor.MainPipeline = &Pip_Rapor;
  Rb_Rapor.Images = &stored_images;
  Rb_Rapor.TwoPass = true;
  Rb_Rapor.AutoStop = false;
  Rb_Rapor.Units = "Millimetres";
  Rb_Rapor.Device = engine::DeviceType::Screen;
  // Report layouts are stored in the item rows, with ITEM_NAME naming the report and TEMPLATE
  // holding its layout. Both names must match fields declared in DeclareItemFields.
  Rb_Rapor.DatabaseSettings = {&Pip_item, "ITEM_NAME", "TEMPLATE"};
  Rb_Rapor.Printer = engine::PrinterSetup{};
  Rb_Rapor.Outline = engine::OutlineSettings{true, true, true, false};
  Rb_Rapor.Preview = engine::PreviewSettings{true, 100, true, "<FindText>"};
  // The report's own layout: four empty bands, no parameters, and a code
  // module whose one global program only declares a variable.
  Rb_Rapor.OwnDesign.title = {20902, false};
  Rb_Rapor.OwnDesign.header = {31485, true};
  Rb_Rapor.OwnDesign.detail = {92604, false};
  Rb_Rapor.OwnDesign.footer = {26194, false};
  Rb_Rapor.OwnDesign.parameters.clear();
  Rb_Rapor.OwnDesign.global_programs = {
      engine::CodeProgram{"Variables", {{"deneme", "String"}}, {}}};

  Rb_Designer.DesignReport = &Rb_Rapor;
  Rb_Designer.Caption = "Report Designer";
  Rb_Designer.Left = 100;
  Rb_Designer.Top = 50;
  Rb_Designer.Width = 600;
  Rb_Designer.Height = 400;
  Rb_Designer.ShowData = false;
  // The path is handed over as written; nothing here replaces ($WINSYS).
  Rb_Designer.IniFile = "($WINSYS)\\ReportDesigner.ini";
  Rb_Designer.Position = engine::WindowPosition::ScreenCenter;
  Rb_Designer.AllowDataSettingsChange = true;
  Rb_Designer.DataSettings =
      engine::DesignerDataSettings{"OracleSession", "Oracle", "SQL1", "ANSI", true, true, true};

  Rb_Explorer.Designer = &Rb_Designer;
  // The folders come from OraFolder, which the after-logon handler opens. The items come from
  // Oraitem1, which is not opened there and selects by ITEMID.
  Rb_Explorer.FolderPipeline = &Pip_Folder;
  Rb_Explorer.ItemPipeline = &Pip_item;
  // OraFolder declares no fields, so these names depend directly on the columns that select *
  // returns from rb_folder.
  Rb_Explorer.FolderFields = engine::FolderFieldNames{"FOLDER_ID", "FOLDER_NAME", "PARENT_ID"};
  // Eight of the eleven fields from DeclareItemFields; SQLID, SERVISTIP and RAPORADI belong to
  // this library's own use of the table and have no counterpart here.
  Rb_Explorer.ItemFields =
      engine::ItemFieldNames{"ITEM_ID",   "FOLDER_ID", "ITEM_NAME", "ITEM_SIZE",
                             "ITEM_TYPE", "MODIFIED",  "DELETED",   "TEMPLATE"};
  Rb_Explorer.Caption = "Report Explorer";
  Rb_Explorer.Position = engine::WindowPosition::ScreenCenter;
  Rb_Explorer.Left = 100;
  Rb_Explorer.Top = 50;
  Rb_Explorer.Width = 600;
  Rb_Explorer.Height = 400;
}

}  // namespace kavrelin
