// A secret buffer never frees a block that still holds its secret: when it
// grows, the old block is wiped before it goes, and so is the last one when
// the buffer is cleared. This program's operator new[] and delete[] (what
// the buffer allocates with) are the C library's malloc and free, and
// delete[] looks into each block it frees while a test listens.
#include "platform/sys/secret_buffer.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kNeedle = "Parola!9";
bool listening = false;
int stale_blocks = 0;  // blocks freed with the needle in them

void Look(void* block) noexcept {
  if (!listening || block == nullptr) return;
  const std::size_t size = malloc_usable_size(block);
  const std::string_view bytes(static_cast<const char*>(block), size);
  if (bytes.find(kNeedle) != std::string_view::npos) ++stale_blocks;
}

}  // namespace

void* operator new[](std::size_t size) {
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete[](void* block) noexcept {
  Look(block);
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  Look(block);
  std::free(block);
}

namespace kavrelin::sys {
namespace {

// A password of `length` characters made of the needle, as a settings file
// of that size would give it.
std::string Secret(std::size_t length) {
  std::string secret;
  while (secret.size() < length) secret += kNeedle;
  secret.resize(length);
  return secret;
}

TEST(SecretBufferTest, GrowingOrClearingNeverFreesABlockThatHoldsTheSecret) {
  const std::string secret = Secret(731);
  const struct {
    const char* name;
    void (*fill)(SecretText&, const std::string&);
  } cases[] = {
      {"a character at a time",
       [](SecretText& buffer, const std::string& text) {
         for (const char character : text) buffer.PushBack(character);
       }},
      {"in lines of 64",
       [](SecretText& buffer, const std::string& text) {
         for (std::size_t at = 0; at < text.size(); at += 64)
           buffer.Append(std::string_view(text).substr(at, 64));
       }},
      {"reserved again after the content",
       [](SecretText& buffer, const std::string& text) {
         buffer.Append(text);
         buffer.Reserve(text.size() * 3);
       }},
      {"moved over a buffer that held it",
       [](SecretText& buffer, const std::string& text) {
         buffer.Append(text);
         buffer = SecretText(std::string_view(text).substr(0, 16));
       }},
  };
  for (const auto& entry : cases) {
    stale_blocks = 0;
    listening = true;
    {
      SecretText buffer;
      entry.fill(buffer, secret);
      EXPECT_EQ(stale_blocks, 0) << entry.name << ": while it grew";
      buffer.Clear();
    }
    listening = false;
    EXPECT_EQ(stale_blocks, 0) << entry.name;
  }
}

}  // namespace
}  // namespace kavrelin::sys
