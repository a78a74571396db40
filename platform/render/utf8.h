// The codec's names as the report engine's layout has always called them;
// the codec itself is platform/sys/utf8.h.
#pragma once

#include "platform/sys/utf8.h"

namespace kavrelin::render {

using sys::AppendUtf8;
using sys::NextCodePoint;

}  // namespace kavrelin::render
