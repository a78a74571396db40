// Dialect: the SQL of the connected data source, from SQL_DBMS_NAME. It
// decides how a text is read (quoting and comment forms) and adapted.
#pragma once

namespace kavrelin::oracle {

enum class Dialect { Oracle, SQLite, PostgreSQL, Other };

}  // namespace kavrelin::oracle
