#include "report/address_filter.h"

#include <cctype>
#include <exception>

#include "adresSecDLL/adres_sec.h"
#include "dmmaindll/dm_dllrapor.h"
#include "platform/sys/diagnostic_log.h"

namespace kavrelin {
namespace {

constexpr size_t kMaxCodeDigits = 9;  // any such number fits in 32 bits

// The SQL text read whole ends with a line break, so the condition becomes
// the text's new last line.
void AppendCondition(oracle::OracleDataSet& adresler, const std::string& condition) {
  adresler.SQL().SetText(adresler.SQL().Text() + condition);
}

void OpenAllAddresses(Tdm_DLLRapor& data_module, const std::string& kurumno) {
  data_module.OrjSqller(data_module.ora_adresler, kAddressQueryId);
  ReopenForMember(data_module.ora_adresler, kurumno);
}

// Type-code mode: only the addresses of one type. Whatever goes wrong, the
// member's addresses are all opened and the user sees no message; the
// administrator finds the reason in the diagnostic log.
void OpenAddressType(Tdm_DLLRapor& data_module, const std::string& kurumno) {
  const std::string& mode = data_module.AdresParametre;
  const std::optional<int> code = AddressTypeCode(mode);
  if (!code) {
    sys::Diagnostic("address mode '" + mode +
                    "' is not an address type code; all addresses are shown");
    OpenAllAddresses(data_module, kurumno);
    return;
  }
  oracle::OracleDataSet& adresler = data_module.ora_adresler;
  // The value goes in as the store holds it ("02" stays "02"): checked above
  // to be digits only, it cannot change what the query does.
  AppendCondition(adresler, " and adres.adrestipikodu = " + mode);
  // Only the open is guarded: a member number the variable does not take
  // ends the run like in every other mode.
  adresler.Close();
  adresler.SetVariable(0, kurumno);
  std::string failure;
  try {
    adresler.Open();
    return;
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unknown error";
  }
  sys::Diagnostic("address type " + mode +
                  " could not be opened, all addresses are shown: " + failure);
  OpenAllAddresses(data_module, kurumno);
}

}  // namespace

void ReopenForMember(oracle::OracleDataSet& dataset, const std::string& kurumno) {
  dataset.Close();
  dataset.SetVariable(0, kurumno);
  dataset.Open();
}

std::optional<int> AddressTypeCode(const std::string& mode) {
  const size_t first_digit = (!mode.empty() && mode[0] == '-') ? 1 : 0;
  const size_t digits = mode.size() - first_digit;
  if (digits == 0 || digits > kMaxCodeDigits) return std::nullopt;
  for (size_t index = first_digit; index < mode.size(); ++index) {
    if (!std::isdigit(static_cast<unsigned char>(mode[index]))) return std::nullopt;
  }
  return std::stoi(mode);
}

void AdresleriAc(Tdm_DLLRapor& data_module, const std::string& kurumno, AddressDialog dialog) {
  oracle::OracleDataSet& adresler = data_module.ora_adresler;
  // The reset: a clause of the last run never survives into this one.
  data_module.OrjSqller(adresler, kAddressQueryId);
  // Compared exactly and with case: "a" is a type code, not "A".
  const std::string& mode = data_module.AdresParametre;
  if (mode == "A") {
    ReopenForMember(adresler, kurumno);
  } else if (mode == "Y") {
    AppendCondition(adresler, " and yazismaadresi='T'");
    ReopenForMember(adresler, kurumno);
  } else if (mode == "S") {
    ReopenForMember(adresler, kurumno);
    if (dialog == AddressDialog::Shown && adresler.RecordCount() > 1) {
      FrmAdresSecAc(data_module);
      ReopenForMember(adresler, kurumno);
    }
  } else {
    OpenAddressType(data_module, kurumno);
  }
}

}  // namespace kavrelin
