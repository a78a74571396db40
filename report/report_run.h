// The report run: one report for one member institution. It loads the
// stored query, opens the member's detail data (the addresses through the
// address filter), asks for the manually entered fields when the item has
// labels, runs the main query and shows the item in the screen preview.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "report/address_filter.h"

namespace kavrelin {

class Tdm_DLLRapor;
class TForm1;

// The messages the user sees from a run.
inline constexpr const char* kNoRowsMessage = "Sorgu sonucunda dönen kayıt yok.Rapor yaratılamadı!";
inline constexpr const char* kRunErrorMessage = "Raporlama Fonksiyonunda Hata.";

// Runs one report; kurumno is UTF-8. Every error ends the run with
// kRunErrorMessage (its real text goes to the diagnostic log). Always 1.
int32_t raporla(Tdm_DLLRapor& data_module, TForm1& form, const std::string& kurumno, int32_t sqlid,
                int32_t itemid);

// How a run takes its steps. Each step is named as the diagnostic log names
// where a run stopped: by the dataset it opens (Oraitem1, Ora_SQL, the four
// detail datasets, ora_label, DsRapor) or the component it uses
// (Rb_Explorer). A run lets the first error end it; a probe of the run (the
// template tools) may note each step's error and go on, to name them all.
class RunSteps {
 public:
  virtual ~RunSteps() = default;
  // Takes one step; what it throws ends the run unless the probe keeps it.
  virtual void Take(const char* name, const std::function<void()>& step) = 0;
  // What a run tells only the diagnostic log (a missing item or stored
  // query); it goes on after it.
  virtual void Note(const std::string& text) = 0;
};

// What the steps before the print leave for it.
struct PreparedReport {
  std::string item_name;  // empty when rb_item has no such item
};

// Every step of a run up to the print (b to i): the item, the stored query
// and its variable, the detail datasets, the fields dialog when the item
// has labels, the main query. In debug mode the run's messages come first.
// The data module and the dialog hold the report's data afterwards, as the
// print reads them; dialog says whether the address dialog may be shown.
PreparedReport PrepareReport(Tdm_DLLRapor& data_module, TForm1& form, const std::string& kurumno,
                             int32_t sqlid, int32_t itemid, RunSteps& steps,
                             AddressDialog dialog = AddressDialog::Shown);

// Steps d and e of a run, shared with the tools that check a template
// against what a run gives: stored query sqlid (rb_sql) into DsRapor, its
// first bind variable declared as text (a query naming more variables fails
// when it runs). false when rb_sql has no such row: DsRapor is then empty.
bool LoadStoredQuery(Tdm_DLLRapor& data_module, int32_t sqlid);

// Opens the member's detail datasets in their fixed order: authorised
// persons, partners, addresses (through the address filter), telephones.
// dialog: whether the address selection dialog may be shown (address_filter.h).
void DetaylariAc(Tdm_DLLRapor& data_module, const std::string& kurumno,
                 AddressDialog dialog = AddressDialog::Shown);

// The host passes the member number in the system's single-byte code page;
// this is its UTF-8 text (host_text_*.cpp).
std::string HostTextToUtf8(const char* text);

}  // namespace kavrelin
