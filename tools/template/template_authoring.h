// The template author's subcommands of "kavrelin template": new scaffolds a
// template from a stored query's real columns, preview renders a template
// file on the real store for a member (and again on every save).
#pragma once

#include "tools/command/command.h"

namespace kavrelin::tools {

// kavrelin template new --sql ID [--member N] [--out FILE]
int RunTemplateNew(const Arguments& arguments);
// kavrelin template preview FILE --member N [--sql S | --item I] [--out F] [--watch]
int RunTemplatePreview(const Arguments& arguments);
// kavrelin template fields [--member N]: the pipelines a template may name
// and their fields, as the data module gives them, as Markdown
// (docs/authoring.md carries this list; a test keeps the two equal).
int RunTemplateFields(const Arguments& arguments);

}  // namespace kavrelin::tools
