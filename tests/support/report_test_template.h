// The template the report-run tests print, in every build and against every
// store: the member's title, each address the report receives (its number and
// first line, one "ADRES n ..." line apiece), and the first two manually
// entered fields ("ALAN1=... ALAN2=...").
#pragma once

namespace kavrelin::test {

inline constexpr const char* kAddressesAndFieldsTemplate =
    R"({"kavrelin_template": 1, "name": "test",
 "title": {"height_um": 10000, "components": [
   {"kind": "field", "pipeline": "Pip_Rapor", "field": "KURUMUNVANI",
    "left_um": 0, "top_um": 0, "width_um": 180000, "height_um": 6000},
   {"kind": "subreport", "pipeline": "adresler", "top_um": 6000, "width_um": 180000,
    "height_um": 4000, "detail": {"height_um": 4000, "components": [
      {"kind": "memo", "text": "ADRES {adresler.ADRESNO} {adresler.ADRESSATIRI1}",
       "left_um": 0, "top_um": 0, "width_um": 180000, "height_um": 4000}]}}]},
 "summary": {"height_um": 8000, "components": [
   {"kind": "memo", "text": "ALAN1={parametreler.Parametre1} ALAN2={parametreler.parametre2}",
    "left_um": 0, "top_um": 0, "width_um": 180000, "height_um": 4000}]}})";

// A stored query (rb_sql) with a second variable besides :KURUMNO, which a
// report run cannot fill: the run fails with its general message.
inline constexpr int kTwoVariableSql = 90;
inline constexpr const char* kInsertTwoVariableSql =
    "INSERT INTO rb_sql (SQLID, SQLADI, SQL) VALUES (90, 'iki', "
    "'SELECT KURUMUNVANI FROM ADR.KURUM WHERE KURUMNO = :KURUMNO AND SICILNO = :SICIL')";

}  // namespace kavrelin::test
