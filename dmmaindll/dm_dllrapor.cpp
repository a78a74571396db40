#include "dmmaindll/dm_dllrapor.h"

namespace kavrelin {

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
  euOracleSession.SetRollbackOnDisconnect(true);
}

Tdm_DLLRapor::~Tdm_DLLRapor() = default;

int Tdm_DLLRapor::Connectrpr() { return 0; }

}  // namespace kavrelin
