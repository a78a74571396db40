// Reads a query through the dataset's reference path (variables bound,
// every value alone, as UTF-16, through the general conversions) and
// through its fast path (variables as literals on SQLite, bound row blocks,
// UTF-8 where the driver gives it, values already in their form kept),
// fetching all rows and on demand, and expects the same fields, nulls and
// texts from each.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// The sanitizer's allocator, which replaces malloc's (gcc ships no header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define KAVRELIN_HEAP_IN_USE 1
#elif defined(__GLIBC__)
#include <malloc.h>
#define KAVRELIN_HEAP_IN_USE 1
#endif

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_error.h"

namespace kavrelin::oracle {

#if defined(KAVRELIN_HEAP_IN_USE)
// Bytes the process's allocator has handed out (the drivers run in process,
// so a result a driver reads whole shows here).
inline size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  malloc_trim(0);
  return mallinfo2().uordblks;
#endif
}

// The heap an on-demand open of `sql` (one Integer variable KURUMNO, set to
// 10) adds; the open is expected to have read one record.
inline size_t HeapAfterOnDemandOpen(OracleSession& session, const std::string& sql,
                                    bool reference = false) {
  OracleDataSet dataset(session, "Ora_Buyuk");
  dataset.SetQueryAllRecords(false);
  dataset.SetReferenceFetch(reference);
  dataset.SQL().Add(sql);
  dataset.DeclareVariable("KURUMNO", VariableType::Integer);
  dataset.SetVariable("KURUMNO", 10);
  const size_t before = HeapInUse();
  dataset.Open();
  const size_t after = HeapInUse();
  EXPECT_EQ(dataset.RecordCount(), 1);
  return after > before ? after - before : 0;
}
#endif

struct FetchedValue {
  bool null = true;
  std::string text;
  bool operator==(const FetchedValue&) const = default;
};

struct FetchedRows {
  std::string error;  // the OracleError of the open, if it failed
  std::vector<std::string> names;
  std::vector<FieldType> types;
  std::vector<std::vector<FetchedValue>> rows;
};

// Declares and sets a query's variables.
using DataSetSetup = std::function<void(OracleDataSet&)>;

inline FetchedRows FetchThrough(OracleSession& session, const std::string& sql, bool reference,
                                bool all_records, bool trim, const DataSetSetup& setup = {}) {
  OracleDataSet dataset(session, "paths");
  dataset.SQL().Add(sql);
  if (setup) setup(dataset);
  dataset.SetReferenceFetch(reference);
  dataset.SetQueryAllRecords(all_records);
  dataset.SetTrimStringFields(trim);
  FetchedRows fetched;
  try {
    dataset.Open();
  } catch (const OracleError& error) {
    fetched.error = error.what();
    return fetched;
  }
  for (int index = 0; index < dataset.FieldCount(); ++index) {
    fetched.names.push_back(dataset.Fields(index).FieldName());
    fetched.types.push_back(dataset.Fields(index).DataType());
  }
  for (dataset.First(); !dataset.Eof(); dataset.Next()) {
    std::vector<FetchedValue>& row = fetched.rows.emplace_back();
    for (int index = 0; index < dataset.FieldCount(); ++index) {
      const Field& field = dataset.Fields(index);
      row.push_back(FetchedValue{field.IsNull(), field.AsString()});
    }
  }
  return fetched;
}

// The reference rows, for further checks by the caller.
inline FetchedRows ExpectSameOnBothPaths(OracleSession& session, const std::string& sql,
                                         bool trim = true, const DataSetSetup& setup = {}) {
  const FetchedRows reference = FetchThrough(session, sql, true, true, trim, setup);
  for (bool all_records : {true, false}) {
    const FetchedRows fast = FetchThrough(session, sql, false, all_records, trim, setup);
    EXPECT_EQ(fast.error, reference.error) << sql;
    EXPECT_EQ(fast.names, reference.names) << sql;
    EXPECT_EQ(fast.types, reference.types) << sql;
    EXPECT_EQ(fast.rows.size(), reference.rows.size()) << sql;
    for (size_t row = 0; row < fast.rows.size() && row < reference.rows.size(); ++row) {
      for (size_t column = 0; column < reference.names.size(); ++column) {
        EXPECT_EQ(fast.rows[row][column], reference.rows[row][column])
            << sql << "\nrow " << row << ", " << reference.names[column]
            << (all_records ? "" : " (on demand)") << ": reference '"
            << reference.rows[row][column].text << "', fast '" << fast.rows[row][column].text
            << "'";
      }
    }
  }
  return reference;
}

}  // namespace kavrelin::oracle
