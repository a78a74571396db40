// Oracle's functions as authors write them, each with the value Oracle
// gives for the one row of FN_ORNEK:
//   K 1, N -12.75, S 'Şişli İstanbul', E null, D 2024-03-09 14:05:07
// The SQLite and the PostgreSQL tests make that row on their store and run
// every expression there (ExpectOraclesResults).
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_error.h"
#include "platform/oracle/oracle_session.h"

namespace kavrelin::oracle::cases {

struct OracleFunctionCase {
  const char* expression;
  const char* value;  // as the dataset reads it: "" for null, dates as YYYY-MM-DD HH:MM:SS
  // Where PostgreSQL cannot take the form: the start of the error it gives.
  const char* postgres_error = nullptr;
};

inline constexpr OracleFunctionCase kOracleFunctionCases[] = {
    {"NVL(E, 'yok')", "yok"},
    {"NVL(S, 'yok')", "Şişli İstanbul"},
    {"NVL(N, 0) + 1", "-11.75"},
    {"NVL2(E, 'var', 'yok')", "yok"},
    {"NVL2(S, 'var', 'yok')", "var"},
    {"DECODE(N, 0, 'sıfır', -12.75, 'eksi', 'başka')", "eksi"},
    {"DECODE(E, NULL, 'boş', 'dolu')", "boş"},
    {"DECODE(K, 2, 'iki')", ""},
    // PostgreSQL types TRUNC's argument before it runs: a date column needs
    // its format, TRUNC(D, 'DD').
    {"TRUNC(D)", "2024-03-09", "ERROR: cannot cast type timestamp without time zone to numeric"},
    {"TRUNC(D, 'DD')", "2024-03-09"},
    {"TRUNC(D, 'MM')", "2024-03-01"},
    {"TRUNC(D, 'YYYY')", "2024-01-01"},
    {"TRUNC(N)", "-12"},
    {"TRUNC(7.9)", "7"},
    {"TO_CHAR(D, 'DD.MM.YYYY')", "09.03.2024"},
    {"TO_CHAR(D, 'dd/mm/yy hh24:mi:ss')", "09/03/24 14:05:07"},
    {"TO_CHAR(D, 'YYYYMMDD')", "20240309"},
    {"TO_CHAR(D, 'YYYY-MM-DD HH24:MI')", "2024-03-09 14:05"},
    {"TO_CHAR(K)", "1"},
    {"TO_CHAR(N)", "-12.75"},
    {"TO_DATE('01.02.2024', 'DD.MM.YYYY')", "2024-02-01"},
    {"TO_DATE('2024/02/01', 'YYYY/MM/DD')", "2024-02-01"},
    {"TO_DATE('01.02.2024 13:45', 'DD.MM.YYYY HH24:MI')", "2024-02-01 13:45:00"},
    {"CASE WHEN D > TO_DATE('09.03.2024', 'DD.MM.YYYY') THEN 'sonra' ELSE 'önce' END", "sonra"},
    {"SUBSTR(S, 1, 5)", "Şişli"},
    {"SUBSTR(S, 0, 5)", "Şişli"},
    {"SUBSTR(S, -8)", "İstanbul"},
    {"SUBSTR(S, 7)", "İstanbul"},
    {"SUBSTR(S, K + 1, 4)", "işli"},
    {"SUBSTR(S, 2, 0)", ""},
    {"INSTR(S, 'İst')", "7"},
    {"INSTR(S, 'x')", "0"},
    {"LENGTH(S)", "14"},
    {"LENGTH(N)", "6"},
    {"UPPER(S)", "ŞIŞLI İSTANBUL"},
    {"LOWER(S)", "şişli istanbul"},
    {"UPPER('çığır âşık')", "ÇIĞIR ÂŞIK"},
    {"LOWER('ÇIĞIR ÂŞIK')", "çiğir âşik"},
    {"NVL(SUBSTR(E, 1, 2), DECODE(K, 1, UPPER('bir'), 'x'))", "BIR"},
};

// Runs each case as SELECT expression AS R FROM table on the session's store
// and expects Oracle's value, or on PostgreSQL, where the case names one,
// that error; then SYSDATE, which is now in the local time.
inline void ExpectOraclesResults(OracleSession& session, const std::string& table) {
  const bool postgres = session.SessionDialect() == Dialect::PostgreSQL;
  for (const OracleFunctionCase& test : kOracleFunctionCases) {
    const char* refused = postgres ? test.postgres_error : nullptr;
    OracleDataSet dataset(session, "fn");
    dataset.SQL().SetText(std::string("SELECT ") + test.expression + " AS R FROM " + table);
    try {
      dataset.Open();
      EXPECT_EQ(refused, nullptr) << test.expression << " ran";
      EXPECT_EQ(dataset.FieldByName("R").AsString(), test.value) << test.expression;
    } catch (const OracleError& error) {
      if (refused == nullptr) {
        ADD_FAILURE() << test.expression << ": " << error.what();
      } else {
        EXPECT_EQ(std::string(error.what()).rfind(refused, 0), 0u) << error.what();
      }
    }
  }
  // FROM DUAL is left out where the store has no DUAL.
  OracleDataSet now(session, "now");
  now.SQL().SetText("SELECT TO_CHAR(SYSDATE, 'YYYY') AS Y, TRUNC(SYSDATE) AS T FROM DUAL");
  now.Open();
  const std::time_t clock = std::time(nullptr);
  char year[8];
  std::strftime(year, sizeof year, "%Y", std::localtime(&clock));
  EXPECT_EQ(now.FieldByName("Y").AsString(), year);
  EXPECT_EQ(now.FieldByName("T").DataType(), FieldType::DateTime);
}

}  // namespace kavrelin::oracle::cases
