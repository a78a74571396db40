// A terminal program for the tmux test of the console toolkit: it shows
// both dialogs, a message box (from a failing "Tamam") and the preview,
// then writes what the person's keys did to the file named by argv[1].
#include <cstdio>
#include <fstream>

#include "adresSecDLL/adres_sec.h"
#include "dmmaindll/dm_dllrapor.h"
#include "elledll/form1.h"
#include "platform/ui/toolkit.h"

namespace {

using namespace kavrelin;

const char* ResultName(ui::ModalResult result) {
  return result == ui::ModalResult::Ok       ? "Ok"
         : result == ui::ModalResult::Cancel ? "Cancel"
                                             : "None";
}

render::TextRun Run(int left_mm, int top_mm, const char* text) {
  render::TextRun run;
  run.left_um = left_mm * 1000;
  run.top_um = top_mm * 1000;
  run.width_um = 60000;
  run.height_um = 6000;
  run.baseline_um = 4500;
  run.text = text;
  return run;
}

// Page one: a heading and a two-column table whose second column holds the
// search text on two lines; page two: one line.
render::Document TwoPages() {
  render::Document document;
  document.title = "uye-formu";
  render::Page first;
  first.texts = {Run(20, 20, "Birinci sayfa"), Run(20, 30, "Işıl Çağlayan"),
                 Run(80, 30, "İzmir şubesi"), Run(20, 40, "Ömer Şahin"),
                 Run(80, 40, "Iğdır şubesi")};
  render::Page second;
  second.texts = {Run(20, 20, "İkinci sayfa")};
  document.pages = {first, second};
  return document;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s RESULT_FILE\n", argv[0]);
    return 2;
  }
  ui::InstallToolkit(ui::MakeConsoleToolkit());
  Tdm_DLLRapor dm;  // not logged on: "Tamam" shows the open error
  TForm1 form(dm);
  for (int n = 1; n <= TForm1::kFieldCount; ++n) form.Label(n).Caption.clear();
  form.Label(1).Caption = "Unvanı";
  form.Label(3).Caption = "Tarih";
  form.Edit(1).Visible = true;
  form.Edit(3).Visible = true;
  ui::ModalResult form1_result = form.ShowModal();

  std::string fixed = dm.ora_adresler.SQL().Text();
  ui::ModalResult adres_result = ui::ModalResult::None;
  {
    Tfrm_adressec dialog(dm);
    for (const char* item : {"7 Moda  Kat 2  İş", "12     Ev", "15 Bahariye    İş",
                             "40 Göztepe Mahallesi Bağdat Caddesi  No 12 Kat 3  Depo"}) {
      dialog.lst_adres().Add(item);
    }
    adres_result = dialog.ShowModal();
  }
  render::Document document = TwoPages();
  ui::CurrentToolkit().ShowPreview(document, ui::PreviewOptions{});

  std::ofstream out(argv[1], std::ios::binary);
  out << "form1 " << ResultName(form1_result) << "\n"
      << "edit1 " << form.Edit(1).Text << "\n"
      << "edit3 " << form.Edit(3).Text << "\n"
      << "adres " << ResultName(adres_result) << "\n"
      << "clause " << dm.ora_adresler.SQL().Text().substr(fixed.size()) << "\n"
      << "done\n";
  return 0;
}
