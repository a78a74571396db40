// The data module's methods that the report run and the address filter use:
// the item lookup, the main query's bind, and the fixed SQL texts.
#include <string>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/ui/toolkit.h"

namespace kavrelin {
namespace {

// A field's text on the current row; empty when the dataset has no row, as
// a field of an empty dataset reads.
std::string CurrentText(oracle::OracleDataSet& dataset, const std::string& field_name) {
  if (dataset.RecordCount() == 0) return std::string();
  return dataset.FieldByName(field_name).AsString();
}

// The debug message after the item lookup. The text is the old system's own,
// its double quote and double blank included; the count follows the equals
// sign directly.
std::string ItemCountMessage(int record_count) {
  return std::string("Dataset") + '"' +
         "e Gelen Rapor Sayısı Func:itemidToraporadi  =" + std::to_string(record_count);
}

}  // namespace

std::string Tdm_DLLRapor::itemidToraporadi(int32_t itemid) {
  Oraitem1.Close();
  Oraitem1.SetVariable(0, itemid);
  Oraitem1.Open();
  if (DebugMode == "1") ui::ShowMessage(ItemCountMessage(Oraitem1.RecordCount()));
  return CurrentText(Oraitem1, "ITEM_NAME");
}

void Tdm_DLLRapor::VariableSet() {
  DsRapor.SetVariable(0, KurumNo);
  DsRapor.Close();
  DsRapor.Open();
}

void Tdm_DLLRapor::OrjSqller(oracle::OracleDataSet& dataset, int32_t sabitsqlid) {
  dataset.Close();
  const std::string text = OrjSqlleriAta(sabitsqlid);
  dataset.SQL().SetText(text);
  dataset.Open();
}

std::string Tdm_DLLRapor::OrjSqlleriAta(int32_t sabitsqlid) {
  Ora_orjsql.Close();
  Ora_orjsql.SetVariable(0, sabitsqlid);
  Ora_orjsql.Open();
  // The text is run: one longer than its field is refused, never cut.
  if (Ora_orjsql.RecordCount() == 0) return std::string();
  return Ora_orjsql.FieldByName("SQL").AsWholeString();
}

}  // namespace kavrelin
