// The field type of a result column. The driver's SQL type decides, except
// where its declared type name says more: the SQLite driver reports NUMBER,
// NUMBER(p,s) and CLOB columns as VARCHAR, and the same Oracle-style DDL
// serves Oracle and SQLite.
#pragma once

#include "platform/oracle/field.h"
#include "platform/oracle/odbc_statement.h"

namespace kavrelin::oracle {

struct ColumnType {
  FieldType type = FieldType::String;
  int size = 0;  // characters, for String columns; 0 when unknown
};

ColumnType ColumnTypeOf(const ColumnDescription& column);

// Whether a field declared as `declared` can read a column of type `actual`.
bool FieldTypeFits(FieldType declared, FieldType actual);

}  // namespace kavrelin::oracle
