// Reads what Windows itself shows of an executable and of the screen, for the Wine tests.
// Prints UTF-8, one finding per line.
//
//   manifest_probe version <exe>
//       The version resource: "numbers A.B.C.D" from its fixed part, then "Name=Value" for each
//       string that Explorer's properties show.
//   manifest_probe manifest <exe>
//       The manifest the loader applies (resource 1 of type RT_MANIFEST), as it is stored, and
//       "icon 1" when the program's icon resource is there.
//   manifest_probe screen aware|unaware
//       As a per-monitor aware or as a DPI-unaware program: "dpi N" (the system's), "screen W H"
//       (GetSystemMetrics), then "window X Y W H awareness=A class=C" for each visible top-level
//       window of another process, A being unaware, system, permonitor, permonitorv2 or other.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const wchar_t* text, int length = -1) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    if (length == -1 && !out.empty()) out.pop_back();  // the terminating zero
    return out;
}

std::wstring wide(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
    out.pop_back();
    return out;
}

int printVersion(const std::wstring& exe) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    if (size == 0) {
        std::printf("no version resource\n");
        return 1;
    }
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(exe.c_str(), 0, size, block.data())) return 1;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
        std::printf("numbers %d.%d.%d.%d\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                    HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    }
    struct Translation {
        WORD language, codePage;
    };
    Translation* translations = nullptr;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                        &length) ||
        length < sizeof(Translation)) {
        std::printf("no translation\n");
        return 1;
    }
    wchar_t language[16];
    std::swprintf(language, 16, L"%04x%04x", translations->language, translations->codePage);
    for (const wchar_t* name : {L"FileDescription", L"ProductName", L"FileVersion", L"ProductVersion",
                                L"OriginalFilename", L"LegalCopyright", L"CompanyName"}) {
        const std::wstring path = std::wstring(L"\\StringFileInfo\\") + language + L"\\" + name;
        wchar_t* value = nullptr;
        if (VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) && value)
            std::printf("%s=%s\n", utf8(name).c_str(), utf8(value).c_str());
    }
    return 0;
}

int printManifest(const std::wstring& exe) {
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) {
        std::printf("cannot open %s\n", utf8(exe.c_str()).c_str());
        return 1;
    }
    int result = 1;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        HGLOBAL loaded = LoadResource(module, found);
        const char* bytes = static_cast<const char*>(LockResource(loaded));
        std::fwrite(bytes, 1, SizeofResource(module, found), stdout);
        std::printf("\n");
        result = 0;
    } else {
        std::printf("no manifest resource\n");
    }
    if (FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14))) std::printf("icon 1\n");
    FreeLibrary(module);
    return result;
}

const char* awarenessName(DPI_AWARENESS_CONTEXT context) {
    if (AreDpiAwarenessContextsEqual(context, DPI_AWARENESS_CONTEXT_UNAWARE)) return "unaware";
    if (AreDpiAwarenessContextsEqual(context, DPI_AWARENESS_CONTEXT_SYSTEM_AWARE)) return "system";
    if (AreDpiAwarenessContextsEqual(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) return "permonitor";
    if (AreDpiAwarenessContextsEqual(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return "permonitorv2";
    return "other";
}

BOOL CALLBACK printWindow(HWND window, LPARAM) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
    RECT r{};
    GetWindowRect(window, &r);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    std::printf("window %ld %ld %ld %ld awareness=%s class=%s\n", r.left, r.top, r.right - r.left, r.bottom - r.top,
                awarenessName(GetWindowDpiAwarenessContext(window)), utf8(className).c_str());
    return TRUE;
}

int printScreen(bool aware) {
    SetProcessDpiAwarenessContext(aware ? DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 : DPI_AWARENESS_CONTEXT_UNAWARE);
    std::printf("dpi %u\n", GetDpiForSystem());
    std::printf("screen %d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return EnumWindows(printWindow, 0) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "version" && argc == 3) return printVersion(wide(argv[2]));
    if (command == "manifest" && argc == 3) return printManifest(wide(argv[2]));
    if (command == "screen" && argc == 3) return printScreen(std::string(argv[2]) == "aware");
    std::fprintf(stderr, "usage: manifest_probe version <exe> | manifest <exe> | screen aware|unaware\n");
    return 2;
}
