// StoredImages: the store's shared pictures (rapor.rb_resim: a key, the PNG
// or JPEG file, a description) for the report engine, read through the data
// module's own session like every other dataset: the key goes to the server
// as a bound variable, never into the text, and the text passes the store
// guard and the session's reading checks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_session.h"
#include "platform/report/image_source.h"

namespace kavrelin {

// One row of rb_resim as the template tools list it.
struct StoredImageRow {
  std::string key;
  std::string description;
  std::string file;  // the picture's bytes as stored
};

class StoredImages final : public engine::ImageSource {
 public:
  // The session must outlive the object.
  explicit StoredImages(oracle::OracleSession& session);

  // The picture of key (exact match), one statement; none when rb_resim has
  // no such row or its picture is null. Throws oracle::OracleError.
  std::optional<std::string> StoredImage(const std::string& key) override;
  // Every row, by key, for the template tools (a check, the designer's
  // list). Throws oracle::OracleError.
  std::vector<StoredImageRow> List();

 private:
  oracle::OracleDataSet ora_resim_;
  oracle::OracleDataSet ora_resimler_;
};

}  // namespace kavrelin
