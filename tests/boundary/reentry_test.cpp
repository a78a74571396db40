// Exports called from inside a call of the library, as a host's timer or
// window handler calls them while one of the library's windows is open: each
// export at each window where the host's message loop keeps turning. The
// nested call is refused (Connectrpr, Hazirla and Kapat answer 0 and change
// nothing; raporla shows the run's general error), the outer call ends as it
// would have, and a later run works. A Kapat from a second thread of the
// host's is refused the same way. The sanitizer build is what catches a
// nested call that frees what the outer one uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "boundary/lifecycle.h"
#include "dmmaindll/dm_dllrapor.h"
#include "elledll/form1.h"
#include "platform/ui/toolkit_scripted.h"
#include "report/report_run.h"
#include "tests/support/host_store.h"
#include "tests/support/report_test_template.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin {
namespace {

namespace script = ui::script;

// The windows inside a call where the host's loop runs.
enum class Window {
  LogonMessage,  // Connectrpr's "Bağlantı Sağlandı..." (debug mode)
  RunMessage,    // raporla's first debug message, before its guarded part
  AddressDialog,
  FieldsDialog,
  Preview,
  NoRowsMessage,
};

// KapatFromAnotherThread: Kapat on a thread of the host's own while the run
// waits in its window.
enum class Export { Connectrpr, Hazirla, Kapat, raporla, KapatFromAnotherThread };

const char* Name(Window window) {
  switch (window) {
    case Window::LogonMessage:
      return "LogonMessage";
    case Window::RunMessage:
      return "RunMessage";
    case Window::AddressDialog:
      return "AddressDialog";
    case Window::FieldsDialog:
      return "FieldsDialog";
    case Window::Preview:
      return "Preview";
    case Window::NoRowsMessage:
      return "NoRowsMessage";
  }
  return "?";
}

const char* Name(Export which) {
  switch (which) {
    case Export::Connectrpr:
      return "Connectrpr";
    case Export::Hazirla:
      return "Hazirla";
    case Export::Kapat:
      return "Kapat";
    case Export::raporla:
      return "raporla";
    case Export::KapatFromAnotherThread:
      return "KapatFromAnotherThread";
  }
  return "?";
}

int32_t Call(Export which) {
  switch (which) {
    case Export::Connectrpr:
      return Connectrpr();
    case Export::Hazirla:
      return Hazirla();
    case Export::Kapat:
      return Kapat();
    case Export::raporla:
      return RaporlaOnCheckedInstances("1001", 1, 1);
    case Export::KapatFromAnotherThread: {
      int32_t result = -1;
      std::thread([&result] { result = Kapat(); }).join();
      return result;
    }
  }
  return -1;
}

// The scripted toolkit with a host's hook: the first time the chosen window
// opens, the hook runs inside it, before the person answers it.
class HookedToolkit final : public ui::Toolkit {
 public:
  HookedToolkit(Window window, std::function<void()> hook)
      : window_(window), hook_(std::move(hook)) {}

  ui::ScriptedToolkit& Scripted() { return scripted_; }

  ui::ModalResult ShowModal(ui::Form& form) override {
    if ((window_ == Window::AddressDialog && form.Name() == "frm_adressec") ||
        (window_ == Window::FieldsDialog && form.Name() == "Form1"))
      Fire();
    return scripted_.ShowModal(form);
  }
  void ShowMessage(const std::string& text) override {
    scripted_.ShowMessage(text);
    if ((window_ == Window::LogonMessage && text.rfind("Bağlantı Sağlandı", 0) == 0) ||
        (window_ == Window::RunMessage && text == "1003") ||
        (window_ == Window::NoRowsMessage && text == kNoRowsMessage))
      Fire();
  }
  void ShowPreview(const render::Document& document, const ui::PreviewOptions& options) override {
    scripted_.ShowPreview(document, options);
    if (window_ == Window::Preview) Fire();
  }

 private:
  void Fire() {
    if (fired_) return;
    fired_ = true;
    hook_();
  }

  Window window_;
  std::function<void()> hook_;
  bool fired_ = false;
  ui::ScriptedToolkit scripted_;
};

class Reentry : public ::testing::TestWithParam<std::tuple<Window, Export>> {
 protected:
  void SetUp() override {
    store_.SetTemplate(test::kAddressesAndFieldsTemplate);
    const bool debug = window_ == Window::LogonMessage || window_ == Window::RunMessage;
    store_.SetDefinition("DEBUG_MODE", debug ? "1" : "0");
    store_.SetDefinition("ADRES_PARAMETRE", "S");
  }
  void TearDown() override {
    Kapat();
    ui::InstallToolkit(nullptr);
  }

  // Installs the hooked toolkit whose hook calls the export under test and
  // checks, there and then, that it changed nothing.
  HookedToolkit& Install() {
    auto toolkit = std::make_unique<HookedToolkit>(window_, [this] {
      Tdm_DLLRapor* data_module = dm_DLLRapor();
      TForm1* dialog = Form1();
      const bool connected = data_module != nullptr && data_module->euOracleSession.Connected();
      const size_t messages = toolkit_->Scripted().Messages().size();
      nested_result_ = Call(export_);
      EXPECT_EQ(dm_DLLRapor(), data_module) << "the nested call replaced the data module";
      EXPECT_EQ(Form1(), dialog) << "the nested call replaced the dialog";
      if (data_module != nullptr) {
        EXPECT_EQ(data_module->euOracleSession.Connected(), connected);
      }
      const auto& shown = toolkit_->Scripted().Messages();
      const std::vector<std::string> added(shown.begin() + static_cast<long>(messages),
                                           shown.end());
      if (export_ == Export::raporla) {
        EXPECT_EQ(added, std::vector<std::string>{kRunErrorMessage});
      } else {
        EXPECT_TRUE(added.empty()) << ::testing::PrintToString(added);
      }
    });
    toolkit_ = toolkit.get();
    ui::InstallToolkit(std::move(toolkit));
    return *toolkit_;
  }

  Window window_ = std::get<0>(GetParam());
  Export export_ = std::get<1>(GetParam());
  HookedToolkit* toolkit_ = nullptr;
  int32_t nested_result_ = -1;
  testing::HostStore store_{"re" + std::to_string(static_cast<int>(window_)) +
                            std::to_string(static_cast<int>(export_))};
};

TEST_P(Reentry, NestedCallIsRefusedAndTheOuterCallEndsAsItWould) {
  HookedToolkit& toolkit = Install();
  ui::ScriptedToolkit& scripted = toolkit.Scripted();
  ASSERT_EQ(Connectrpr(), 1);
  if (window_ != Window::LogonMessage) {
    const bool no_rows = window_ == Window::NoRowsMessage;
    if (!no_rows)
      scripted.AddShowing("frm_adressec", {script::Select({0}), script::Click("Tamam")});
    scripted.AddShowing("Form1", {script::TypeInto("Edit1", "2026/77"), script::Click("Tamam")});
    EXPECT_EQ(RaporlaOnCheckedInstances(no_rows ? "9999" : "1003", 1, 2), 1);
    if (no_rows) {
      EXPECT_TRUE(scripted.Previews().empty());
    } else {
      ASSERT_EQ(scripted.Previews().size(), 1u) << "the outer run did not reach its preview";
      std::string text;
      for (const auto& page : scripted.Previews().front().pages) text += page.PlainText();
      EXPECT_NE(text.find("ADRES 70020"), std::string::npos) << text;
      EXPECT_NE(text.find("ALAN1=2026/77"), std::string::npos) << text;
    }
  }
  EXPECT_EQ(nested_result_, export_ == Export::raporla ? 1 : 0) << "the hook did not run";
  EXPECT_EQ(std::count(scripted.Messages().begin(), scripted.Messages().end(),
                       std::string(kRunErrorMessage)),
            export_ == Export::raporla ? 1 : 0)
      << ::testing::PrintToString(scripted.Messages());

  // A later run, with the session the outer call left.
  ASSERT_NE(dm_DLLRapor(), nullptr);
  EXPECT_TRUE(dm_DLLRapor()->euOracleSession.Connected());
  const size_t previews = scripted.Previews().size();
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", 1, 1), 1);
  EXPECT_EQ(scripted.Previews().size(), previews + 1);
  EXPECT_EQ(Kapat(), 1);
  EXPECT_EQ(dm_DLLRapor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    AllExportsAtAllWindows, Reentry,
    ::testing::Combine(::testing::Values(Window::LogonMessage, Window::RunMessage,
                                         Window::AddressDialog, Window::FieldsDialog,
                                         Window::Preview, Window::NoRowsMessage),
                       ::testing::Values(Export::Connectrpr, Export::Hazirla, Export::Kapat,
                                         Export::raporla, Export::KapatFromAnotherThread)),
    [](const ::testing::TestParamInfo<std::tuple<Window, Export>>& param_info) {
      return std::string(Name(std::get<1>(param_info.param))) + "_at_" +
             Name(std::get<0>(param_info.param));
    });

}  // namespace
}  // namespace kavrelin
