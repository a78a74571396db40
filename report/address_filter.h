// The address filter: which of the member's addresses the report shows. It
// puts ora_adresler back on fixed SQL 1 at the start of every run, then opens
// it on the member as the store-wide address mode (AdresParametre) decides:
// all addresses, correspondence addresses, one address type, or the ones the
// user picks in the address selection dialog.
#pragma once

#include <optional>
#include <string>

namespace kavrelin {

namespace oracle {
class OracleDataSet;
}
class Tdm_DLLRapor;

// The id of the address query in rapor.sabitsqller.
inline constexpr int kAddressQueryId = 1;

// Whether the address selection dialog may be shown. Tools that show what a
// run gives without asking anyone (template check and preview) do not show
// it: the mode in which the user picks addresses then keeps them all.
enum class AddressDialog { Shown, NotShown };

// Leaves ora_adresler open on the member's addresses. Throws what the
// datasets throw, except in type-code mode, whose failed open falls back
// silently to all of the member's addresses.
void AdresleriAc(Tdm_DLLRapor& data_module, const std::string& kurumno,
                 AddressDialog dialog = AddressDialog::Shown);

// Close, bind the member number (text) to variable 0, open: how the detail
// datasets of a run are opened, and how every address mode ends.
void ReopenForMember(oracle::OracleDataSet& dataset, const std::string& kurumno);

// The address type code of a type-code mode value: a plain decimal integer
// (an optional minus and up to nine digits), else none. Only such a code is
// put into the SQL text.
std::optional<int> AddressTypeCode(const std::string& mode);

}  // namespace kavrelin
