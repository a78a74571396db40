// Reads a query through the dataset's reference fetch path (every value
// alone, as UTF-16, through the general conversions) and through its fast
// path (bound row blocks, UTF-8 where the driver gives it, values already in
// their form kept), fetching all rows and on demand, and expects the same
// fields, nulls and texts from each.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/oracle/oracle_dataset.h"

namespace kavrelin::oracle {

struct FetchedValue {
  bool null = true;
  std::string text;
  bool operator==(const FetchedValue&) const = default;
};

struct FetchedRows {
  std::vector<std::string> names;
  std::vector<FieldType> types;
  std::vector<std::vector<FetchedValue>> rows;
};

inline FetchedRows FetchThrough(OracleSession& session, const std::string& sql, bool reference,
                                bool all_records, bool trim) {
  OracleDataSet dataset(session, "paths");
  dataset.SQL().Add(sql);
  dataset.SetReferenceFetch(reference);
  dataset.SetQueryAllRecords(all_records);
  dataset.SetTrimStringFields(trim);
  dataset.Open();
  FetchedRows fetched;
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
                                         bool trim = true) {
  const FetchedRows reference = FetchThrough(session, sql, true, true, trim);
  for (bool all_records : {true, false}) {
    const FetchedRows fast = FetchThrough(session, sql, false, all_records, trim);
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
