// Worker processes for a render batch (Windows): there is no fork, so each
// worker is this program started afresh (its own module, never a path from
// input or PATH) with render's own arguments and --worker. It logs on by
// itself, as the parent never has. The plan and the counter of the next
// report sit in one shared section; each worker sends its lines through a
// pipe of its own. All workers run in a job object that ends them with the
// parent, and the worker's handles are not inherited any further, so a
// pipe closes when its worker ends, however it ends.
#include "tools/host/render_batch_win32.h"

#include <windows.h>
// windows.h first
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/wide_text_win32.h"
#include "tools/host/render_batch.h"

namespace kavrelin::tools {
namespace {

constexpr std::uint32_t kPlanMagic = 0x4b524231;  // "KRB1"
constexpr DWORD kMaxPath = 32768;

// The head of the shared section; the plan's bytes follow it.
struct PlanHeader {
  std::uint32_t magic;
  std::uint32_t plan_size;
  volatile LONG next;  // the index of the next report to take
};

std::string Reason(DWORD code) { return "error " + std::to_string(code); }

// Closes the handle on every path.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { Close(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.handle_;
      other.handle_ = nullptr;
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE Get() const { return handle_; }
  void Close() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

class MappedView {
 public:
  explicit MappedView(HANDLE mapping)
      : view_(MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0)) {}
  ~MappedView() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
  }
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;
  void* Get() const { return view_; }

 private:
  void* view_;
};

SECURITY_ATTRIBUTES Inheritable() {
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.bInheritHandle = TRUE;
  return attributes;
}

// The plan and the counter, in a section the workers inherit.
class SharedPlan {
 public:
  explicit SharedPlan(const std::string& plan) {
    if (plan.size() > UINT32_MAX - sizeof(PlanHeader))
      throw std::runtime_error("the batch is too large to share with the workers");
    const std::size_t whole = sizeof(PlanHeader) + plan.size();
    const auto size = static_cast<DWORD>(whole);
    SECURITY_ATTRIBUTES attributes = Inheritable();
    mapping_ = OwnedHandle(
        CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, size, nullptr));
    if (mapping_.Get() == nullptr)
      throw std::runtime_error("cannot share the batch with the workers: " +
                               Reason(GetLastError()));
    const MappedView view(mapping_.Get());
    if (view.Get() == nullptr)
      throw std::runtime_error("cannot share the batch with the workers: " +
                               Reason(GetLastError()));
    auto* header = static_cast<PlanHeader*>(view.Get());
    header->magic = kPlanMagic;
    header->plan_size = static_cast<std::uint32_t>(plan.size());
    header->next = 0;
    std::memcpy(header + 1, plan.data(), plan.size());
  }
  HANDLE Handle() const { return mapping_.Get(); }

 private:
  OwnedHandle mapping_;
};

// Workers end when the parent ends, whatever ends it. Where the parent's own
// job does not allow a nested one (Windows 7), they run without.
class WorkerJob {
 public:
  WorkerJob() : job_(CreateJobObjectW(nullptr, nullptr)) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job_.Get() != nullptr &&
        !SetInformationJobObject(job_.Get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits))
      job_.Close();
  }
  void Add(HANDLE process) const {
    if (job_.Get() != nullptr) AssignProcessToJobObject(job_.Get(), process);
  }

 private:
  OwnedHandle job_;
};

std::wstring ModulePath() {
  std::vector<wchar_t> buffer(kMaxPath, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), kMaxPath);
  if (length == 0 || length >= kMaxPath)
    throw std::runtime_error("cannot find this program's own file: " + Reason(GetLastError()));
  return std::wstring(buffer.data(), length);
}

// The worker's command line without --worker: this program, then the
// arguments this process was given, from the wide command line itself (the
// narrow arguments of main may have lost letters outside the code page).
std::wstring WorkerCommandLine(const std::wstring& module) {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) throw std::runtime_error("cannot read this program's command line");
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> owner(words, &LocalFree);
  if (count < 2 || std::wstring(words[1]) != L"render")
    throw std::runtime_error("worker processes are started only by kavrelin render");
  // A file name holds no quote, so the program needs no escapes.
  std::wstring line = L"\"" + module + L"\"";
  for (int word = 1; word < count; ++word) line += L" " + QuoteCommandLineArgument(words[word]);
  return line;
}

// The standard handles, as inheritable copies for the workers.
class StandardHandles {
 public:
  StandardHandles() {
    const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int kind = 0; kind < 3; ++kind) {
      const HANDLE own = GetStdHandle(kinds[kind]);
      HANDLE copy = nullptr;
      if (own != nullptr && own != INVALID_HANDLE_VALUE &&
          DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                          DUPLICATE_SAME_ACCESS))
        copies_[kind] = OwnedHandle(copy);
    }
  }
  HANDLE Get(int kind) const { return copies_[kind].Get(); }

 private:
  OwnedHandle copies_[3];
};

// A started worker and the thread that reads its pipe; the thread is
// joined on every path (its pipe closes when the worker ends).
struct Worker {
  Worker() = default;
  Worker(Worker&&) = default;
  Worker& operator=(Worker&&) = delete;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() {
    if (reader.joinable()) reader.join();
  }
  OwnedHandle process;
  std::thread reader;
};

// Starts one worker that inherits exactly the handles given; false when it
// could not be started (error says why).
bool StartWorker(const std::wstring& module, std::wstring command_line,
                 const StandardHandles& std_handles, std::vector<HANDLE> inherited,
                 const WorkerJob& job, OwnedHandle& process, DWORD& error) {
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = std_handles.Get(0);
  startup.StartupInfo.hStdOutput = std_handles.Get(1);
  startup.StartupInfo.hStdError = std_handles.Get(2);
  // A console handle of Windows 7 (its low bits set) is no kernel handle and
  // cannot be listed; the worker shares the console and has it anyway.
  for (int kind = 0; kind < 3; ++kind) {
    const HANDLE handle = std_handles.Get(kind);
    if (handle != nullptr && (reinterpret_cast<std::uintptr_t>(handle) & 3) != 3)
      inherited.push_back(handle);
  }
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> list_memory(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
    error = GetLastError();
    return false;
  }
  startup.lpAttributeList = list;
  const bool listed =
      UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                inherited.size() * sizeof(HANDLE), nullptr, nullptr) != 0;
  PROCESS_INFORMATION started{};
  // Suspended until it is in the job, so nothing it starts escapes the job.
  const bool created =
      listed && CreateProcessW(module.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                               CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                               &startup.StartupInfo, &started) != 0;
  error = created ? 0 : GetLastError();
  DeleteProcThreadAttributeList(list);
  if (!created) return false;
  job.Add(started.hProcess);
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  process = OwnedHandle(started.hProcess);
  return true;
}

std::string HandleText(HANDLE handle) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(handle));
}

HANDLE ParseHandle(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    throw std::runtime_error("");
  return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::stoull(text)));
}

bool WriteAll(HANDLE pipe, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    DWORD count = 0;
    if (!WriteFile(pipe, text.data() + written, static_cast<DWORD>(text.size() - written), &count,
                   nullptr) ||
        count == 0)
      return false;
    written += count;
  }
  return true;
}

}  // namespace

std::wstring QuoteCommandLineArgument(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(argument);
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t letter : argument) {
    if (letter == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only before a quote: there they are
    // doubled, and the quote itself escaped.
    quoted.append(letter == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += letter;
  }
  quoted.append(2 * backslashes, L'\\');  // before the closing quote
  quoted += L'"';
  return quoted;
}

int RunInWorkers(const std::vector<BatchReport>& reports, int jobs, const BatchSession& session,
                 BatchProgress& progress) {
  (void)session;  // each worker makes its own, from the same arguments
  const SharedPlan plan(EncodeBatchPlan(reports));
  const WorkerJob job;
  const std::wstring module = ModulePath();
  const std::wstring command_line = WorkerCommandLine(module);
  const StandardHandles std_handles;
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(jobs), reports.size());
  WorkerTally tally(reports, progress);
  std::mutex tally_mutex;
  std::vector<Worker> workers;
  workers.reserve(count);
  DWORD error = 0;
  std::fflush(nullptr);  // the workers write to the same standard error
  for (std::size_t index = 0; index < count; ++index) {
    SECURITY_ATTRIBUTES attributes = Inheritable();
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &attributes, 0)) {
      error = GetLastError();
      break;
    }
    auto reader = std::make_shared<OwnedHandle>(read_end);
    OwnedHandle writer(write_end);
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    OwnedHandle process;
    if (!StartWorker(module,
                     command_line + L" --worker " +
                         sys::Wide(HandleText(plan.Handle()) + ":" + HandleText(write_end)),
                     std_handles, {plan.Handle(), write_end}, job, process, error))
      break;
    writer.Close();  // the pipe ends when the worker ends
    Worker& worker = workers.emplace_back();
    worker.process = std::move(process);
    worker.reader = std::thread([reader, &tally, &tally_mutex] {
      std::string buffer;
      char chunk[4096];
      DWORD read = 0;
      while (ReadFile(reader->Get(), chunk, sizeof chunk, &read, nullptr) && read > 0) {
        const std::lock_guard<std::mutex> lock(tally_mutex);
        tally.Feed(buffer, std::string_view(chunk, read));
      }
    });
  }
  if (workers.empty()) throw std::runtime_error("cannot start a worker process: " + Reason(error));
  for (Worker& worker : workers) {
    worker.reader.join();
    WaitForSingleObject(worker.process.Get(), INFINITE);
  }
  return tally.Finish(workers.size());
}

int RunAsWorker(const std::string& handles, const BatchSession& session) {
  HANDLE mapping = nullptr;
  HANDLE pipe = nullptr;
  try {
    const std::size_t colon = handles.find(':');
    if (colon == std::string::npos) throw std::runtime_error("");
    mapping = ParseHandle(handles.substr(0, colon));
    pipe = ParseHandle(handles.substr(colon + 1));
  } catch (const std::exception&) {
    std::fprintf(stderr, "kavrelin render: --worker is for the worker processes of a batch\n");
    return kUsage;
  }
  // Nothing this worker starts holds the pipe open after it.
  SetHandleInformation(mapping, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(pipe, HANDLE_FLAG_INHERIT, 0);
  const OwnedHandle mapping_owner(mapping);
  const OwnedHandle pipe_owner(pipe);
  const MappedView view(mapping);
  MEMORY_BASIC_INFORMATION region{};
  auto* header = static_cast<PlanHeader*>(view.Get());
  if (view.Get() == nullptr || VirtualQuery(view.Get(), &region, sizeof region) == 0 ||
      region.RegionSize < sizeof(PlanHeader) || header->magic != kPlanMagic ||
      header->plan_size > region.RegionSize - sizeof(PlanHeader)) {
    std::fprintf(stderr, "kavrelin render: --worker is for the worker processes of a batch\n");
    return kUsage;
  }
  std::vector<BatchReport> reports;
  try {
    reports = DecodeBatchPlan(
        std::string_view(reinterpret_cast<const char*>(header + 1), header->plan_size));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kavrelin render: worker %lu: %s\n", GetCurrentProcessId(),
                 failure.what());
    return kReportNotProduced;
  }
  return RunWorkerSession(
      reports,
      [header] { return static_cast<std::size_t>(InterlockedExchangeAdd(&header->next, 1)); },
      session, [pipe](const std::string& line) { return WriteAll(pipe, line); },
      static_cast<long>(GetCurrentProcessId()));
}

}  // namespace kavrelin::tools
