#include "dmmaindll/stored_images.h"

#include "platform/render/image.h"

namespace kavrelin {

StoredImages::StoredImages(oracle::OracleSession& session)
    : ora_resim_(session, "ora_resim"), ora_resimler_(session, "ora_resimler") {
  ora_resim_.SQL().Add("select resim from rapor.rb_resim where resimkodu = :resimkodu");
  ora_resim_.DeclareVariable("RESIMKODU", oracle::VariableType::String);
  // A picture past the decoder's limit is refused by it for its size: the
  // rest of it is never read into memory.
  ora_resim_.SetLargestBlob(render::kMaxImageFileBytes);
  ora_resimler_.SetLargestBlob(render::kMaxImageFileBytes);
  ora_resimler_.SQL().Add(
      "select resimkodu, aciklama, resim from rapor.rb_resim order by resimkodu");
}

std::optional<std::string> StoredImages::StoredImage(const std::string& key) {
  ora_resim_.Close();
  ora_resim_.SetVariable(0, key);
  ora_resim_.Open();
  std::optional<std::string> file;
  if (!ora_resim_.Eof() && !ora_resim_.FieldByName("RESIM").IsNull())
    file = ora_resim_.FieldByName("RESIM").AsString();
  // Nothing of the store is held open between reports.
  ora_resim_.Close();
  return file;
}

std::vector<StoredImageRow> StoredImages::List() {
  ora_resimler_.Close();
  ora_resimler_.Open();
  std::vector<StoredImageRow> rows;
  for (ora_resimler_.First(); !ora_resimler_.Eof(); ora_resimler_.Next()) {
    rows.push_back({ora_resimler_.FieldByName("RESIMKODU").AsString(),
                    ora_resimler_.FieldByName("ACIKLAMA").AsString(),
                    ora_resimler_.FieldByName("RESIM").AsString()});
  }
  ora_resimler_.Close();
  return rows;
}

}  // namespace kavrelin
