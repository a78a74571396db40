// Tdm_DLLRapor: the data module. It owns the Oracle session, every dataset,
// data source and pipeline, and the report components; the configuration
// and logon methods live here too. Creating it builds all components and
// does not connect.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dmmaindll/data_source.h"
#include "dmmaindll/stored_images.h"
#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_session.h"
#include "platform/report/db_pipeline.h"
#include "platform/report/report.h"
#include "platform/report/report_explorer.h"
#include "platform/sys/registry.h"

namespace kavrelin {

class Tdm_DLLRapor {
 public:
  Tdm_DLLRapor();
  ~Tdm_DLLRapor();
  Tdm_DLLRapor(const Tdm_DLLRapor&) = delete;
  Tdm_DLLRapor& operator=(const Tdm_DLLRapor&) = delete;

  // Reads the registry configuration and logs on: 1 when logged on. A
  // server name that cannot be read returns 0 without a message or a logon
  // (the error goes to the diagnostic log).
  int Connectrpr();

  // Configuration and logon (config.cpp).
  // Reads "ServerName" into ServerName, trying once more after a failure;
  // the second failure's RegistryError propagates.
  void RegOku();
  // Reads one registry value; throws sys::RegistryError with the system's text.
  sys::RegistryValue GetRegistryData(sys::RegistryRoot root_key, const std::string& key_path,
                                     const std::string& value_name);
  // RegOku, then the logon with the report account and the two definitions:
  // 1 on success; 0 after "Bağlantı Hatası", with the session logged off.
  int Connect1();
  // The value of a definition of rapor.tanim; empty when it has no row.
  std::string tanimgetir(const std::string& tanim_id);
  // The two definitions a logon reads: DebugMode and AdresParametre.
  void ReadDefinitions();
  // Opens OraFolder, Ora_SqlListesi and template; errors propagate.
  void Oraac();
  // AfterLogOn of euOracleSession.
  void euOracleSessionAfterLogOn(oracle::OracleSession& sender);

  // Report run helpers (report_methods.cpp).
  std::string itemidToraporadi(int32_t item_id);
  void VariableSet();
  void OrjSqller(oracle::OracleDataSet& dataset, int32_t sabit_sql_id);
  std::string OrjSqlleriAta(int32_t sabit_sql_id);

  // Replaces the registry the module reads (tests; the default is the
  // platform's). Owned by the module.
  void SetRegistry(std::unique_ptr<sys::Registry> registry) { registry_ = std::move(registry); }

  // Members are declared in construction order: the session, the datasets
  // on it, the data sources over them, the pipelines over those, and the
  // report components that use the pipelines.
  oracle::OracleSession euOracleSession;

  oracle::OracleDataSet DsRapor;
  oracle::OracleDataSet Oraitem1;
  oracle::OracleDataSet OraFolder;
  oracle::OracleDataSet ora_label;
  oracle::OracleDataSet Ora_SQL;
  oracle::OracleDataSet Ora_SqlListesi;
  oracle::OracleDataSet template_;  // component "template" (a C++ keyword)
  oracle::OracleDataSet Ora_Parametreler;
  oracle::OracleDataSet ora_yetkililer;
  oracle::OracleDataSet ora_ortaklar;
  oracle::OracleDataSet ora_adresler;
  oracle::OracleDataSet ora_telefonlar;
  oracle::OracleDataSet ora_tanimlar;
  oracle::OracleDataSet Ora_orjsql;
  oracle::OracleDataSet Ora_KurumTanimlar;
  oracle::OracleDataSet ora_itemliste1;
  oracle::OracleDataSet ora_raporto;
  oracle::OracleDataSet Ora_SqlAd;
  oracle::OracleDataSet Ora_odabolge1;
  oracle::OracleDataSet ora_tsmbolge1;
  oracle::OracleDataSet ora_kurumno1;
  // The store's shared pictures, which templates name by key (Rb_Rapor's
  // image source).
  StoredImages stored_images;

  DataSource Dts_Rapor;
  DataSource Dts_item;
  DataSource Dts_Folder;
  DataSource Dts_Label;
  DataSource Dts_SqlListesi;
  DataSource Dts_Parametre;
  DataSource dts_yetkililer;
  DataSource dts_ortaklar;
  DataSource dts_adresler;
  DataSource dts_telefonlar;
  DataSource DtS_kurumtanimlar;
  DataSource Dts_itemliste;
  DataSource dts_bolge1;

  engine::DBPipeline Pip_Rapor;
  engine::DBPipeline Pip_item;
  engine::DBPipeline Pip_Folder;
  engine::DBPipeline parametreler;
  engine::DBPipeline ortaklar;
  engine::DBPipeline yetkililer;
  engine::DBPipeline adresler;
  engine::DBPipeline telefonlar;
  engine::DBPipeline kurumtanimlari;

  engine::Report Rb_Rapor;
  engine::ReportDesigner Rb_Designer;
  engine::ReportExplorer Rb_Explorer;

  // The module's four texts, empty when created.
  std::string ServerName;
  std::string KurumNo;
  std::string DebugMode;
  std::string AdresParametre;

 private:
  void ConfigureDiagnosticLog();
  void LogOnAndReadDefinitions();
  void SetUpDataSets();
  void SetUpDetailDataSets();
  void SetUpSpareDataSets();
  void SetUpPipelines();
  void SetUpReportComponents();

  std::unique_ptr<sys::Registry> registry_;
};

}  // namespace kavrelin
