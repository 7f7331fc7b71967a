// The tool runner on Windows: each tool started with CreateProcessW, its
// standard streams in files; what a console writes as "\r\n" is read as "\n".
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "platform/platform.h"
#include "support/tool_runner.h"

#ifndef KIT_TOOL_DIR
#error "KIT_TOOL_DIR must name the directory of the built tools"
#endif

namespace fs = std::filesystem;

namespace testkit {

namespace {

fs::path makeTempDir() {
  std::random_device seed;
  for (;;) {
    const fs::path dir = fs::temp_directory_path() / ("kit-test-" + std::to_string(seed()));
    std::error_code ec;
    // create_directory returns false without an error when the directory is already there, so the
    // loop tries another number; only a real error throws.
    if (fs::create_directory(dir, ec)) return dir;
    if (ec) throw std::runtime_error("cannot make a temporary directory");
  }
}

// One argument as the C runtime splits a command line: quoted when it is
// empty or holds blanks or quotes, backslashes doubled before a quote.
std::wstring quoted(const std::wstring& arg) {
  // Backslashes alone need no quotes, since they are special only before a quote mark.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean. One backslash
    // before a quote becomes 2 * 1 + 1 = 3, which reads back as a backslash and a literal quote;
    // before another character the count stays.
    out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  // The closing quote follows, so trailing backslashes are doubled or they would escape it.
  out.append(2 * slashes, L'\\');
  return out + L"\"";
}

std::string readText(const fs::path& path) {
  const Bytes bytes = readFile(path);
  std::string text(bytes.begin(), bytes.end());
  std::string normal;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a "\r" right before "\n" is dropped: "a\r\nb\r" gives "a\nb\r".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    normal += text[i];
  }
  return normal;
}

HANDLE inheritable(const fs::path& path, DWORD access, DWORD disposition) {
  // TRUE makes the handle inheritable, without which the child could not use it as a standard
  // stream. The caller closes it.
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  HANDLE handle = CreateFileW(path.wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              &attributes, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path.string());
  return handle;
}

}  // namespace



Sandbox::Sandbox() : dir_(makeTempDir()), scratch_(makeTempDir()) {}

Sandbox::~Sandbox() {
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
    // Windows keeps the missing write right as a read-only attribute, which can block deletion of
    // files too, so each entry gets it back, not just directories.
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(dir_, ec);
  fs::remove_all(scratch_, ec);
}

// Windows has no directory that refuses new files to its owner.
std::optional<std::string> Sandbox::lockDirectory(const std::string&) const { return std::nullopt; }
// Nothing to undo, as lockDirectory() never locks here.
void Sandbox::unlockDirectory(const std::string&) const {}





ToolResult Sandbox::run(const std::string& tool, const std::vector<std::string>& args, const RunOptions& options) const {
  if (options.signal || options.fileSizeLimit || options.terminalOut || options.stdoutClosed) {
    throw std::runtime_error("this run needs POSIX; the test should have skipped on Windows");
  }
  // Made absolute so that the first argument still names the program once the tool runs in the
  // sandbox's directory.
  const fs::path program = fs::absolute(fs::path(KIT_TOOL_DIR) / (tool + ".exe"));
  const fs::path inPath = scratch_ / "stdin";
  const fs::path outPath = options.stdoutTo.empty() ? scratch_ / "stdout" : fs::path(options.stdoutTo);
  const fs::path errPath = scratch_ / "stderr";
  {
    std::ofstream in(inPath, std::ios::binary | std::ios::trunc);
    in << options.input;
  }
  // CreateProcessW passes the command line on as it stands, so the program's name has to be put in
  // front as the first argument.
  std::wstring commandLine = quoted(program.wstring());
  for (const std::string& arg : args) commandLine += L" " + quoted(kit::wideOf(arg));

  HANDLE in = inheritable(inPath, GENERIC_READ, OPEN_EXISTING);
  // Append access with OPEN_ALWAYS keeps what a caller's file holds and writes after it; the
  // scratch file is emptied for each run instead.
  HANDLE out = inheritable(outPath, options.stdoutTo.empty() ? GENERIC_WRITE : FILE_APPEND_DATA,
                           options.stdoutTo.empty() ? CREATE_ALWAYS : OPEN_ALWAYS);
  HANDLE err = inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const std::wstring directory = dir_.wstring();
  // CreateProcessW may write into the command line, hence data() on a string that is not const.
  // TRUE lets the child inherit the three handles.
  const BOOL started = CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, directory.c_str(), &startup, &process);
  // The child has its own copies by now. Closing before the check below means a failed start leaks
  // none.
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) throw std::runtime_error("cannot start " + program.string());
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);

  ToolResult result;
  result.status = static_cast<int>(code);
  // Output sent to the caller's file is not read back, so result.out stays empty. With binaryOut
  // the bytes keep their "\r\n".
  if (options.stdoutTo.empty()) {
    const Bytes bytes = readFile(outPath);
    result.out = options.binaryOut ? std::string(bytes.begin(), bytes.end()) : readText(outPath);
  }
  result.err = readText(errPath);
  if (options.readFiles) result.files = files();
  return result;
}


}  // namespace testkit
