// The main form in a program folder of its own: a temporary copy of the files beside the program, an
// emulated printer there following the virtual clock, the form created from its stream and shown.
#pragma once

#include "app/UFerrinax2.h"
#include "platform/rtl/Clock.h"
#include "platform/testing/PlatformTest.h"
#include "platform/win32/win32.h"
#include "printer/kolvfi32/kolvemu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace console_test {

namespace fs = std::filesystem;
using platform::testing::Advance;
using platform::testing::Dialogs;
using platform::testing::RunUntilIdle;

inline long long VirtualWallMs() {
    return platform::clock::WallMs();
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A memo's lines without the empty ones at the end (the unfilled slots of a table).
inline std::vector<std::string> Lines(vcl::TStrings* strings) {
    std::vector<std::string> lines;
    for (int i = 0; i < strings->Count(); ++i)
        lines.push_back(strings->Strings(i));
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

class ConsoleTest : public platform::testing::PlatformTest {
protected:
    // The printer attached (KolvEmu.ini; empty: the default thermal printer on USB).
    virtual std::string Printer() const { return ""; }

    void SetUp() override {
        PlatformTest::SetUp();
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("ferrinax2-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const char* bin = std::getenv("FERRINAX_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        for (const char* sub : {"Arquivos", "Modelos"})
            fs::copy(fs::path(bin) / sub, dir_ / sub, fs::copy_options::recursive);
        fs::copy_file(fs::path(bin) / "Registra.bat", dir_ / "Registra.bat");
        fs::remove(dir_ / "Arquivos" / "dll.reg");

        KolvEmu_SetBaseDir(dir_.c_str());
        KolvEmu_SetTimeSource(&VirtualWallMs);
        std::string printer = Printer();
        ASSERT_EQ(KolvEmu_Reset(printer.empty() ? nullptr : printer.c_str()), 0);

        app::detail::PastaDoPrograma = dir_.string();
        app::TipoImpressora.clear();
        app::EstadoHorarioVerao.clear();
        app::iRetorno = app::Ack = app::St1 = app::St2 = app::St3 = 0;
        app::StatusLido = false;

        vcl::Application->CreateForm(app::FPrincipal);
        form = app::FPrincipal;
        form->Show();
        RunUntilIdle();
    }

    void TearDown() override {
        vcl::DoneApplication();
        app::FPrincipal = nullptr;
        app::ArquivoIni.reset();
        app::detail::PastaDoPrograma.clear();
        KolvEmu_SetTimeSource(nullptr);
        KolvEmu_SetBaseDir(nullptr);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        PlatformTest::TearDown();
    }

    // The functions called since the printer was reset, without their prefix, in order.
    std::vector<std::string> Calls() const {
        int n = KolvEmu_ReadLog(nullptr, 0);
        std::string log(size_t(n) + 1, '\0');
        KolvEmu_ReadLog(log.data(), n + 1);
        log.resize(size_t(n));
        std::vector<std::string> calls;
        size_t at = 0;
        const std::string prefix = "Kolvanta_FI_";
        while ((at = log.find(prefix, at)) != std::string::npos) {
            at += prefix.size();
            calls.push_back(log.substr(at, log.find('(', at) - at));
        }
        return calls;
    }
    void ClearCalls() { calls_ = Calls().size(); }
    std::vector<std::string> CallsSinceClear() const {
        std::vector<std::string> all = Calls();
        return std::vector<std::string>(all.begin() + std::ptrdiff_t(std::min(calls_, all.size())),
                                        all.end());
    }

    // Whether the program was asked to end: the quit message waits in the queue (consumed here), or the
    // message loop has seen it.
    bool FimSolicitado() const {
        MSG m;
        return vcl::Application->Terminated() || PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    std::string Ini() const { return ReadFile(dir_ / "KOLVFI32.ini"); }
    // The attached printer changed while the program runs.
    void Emu(const std::string& config) { ASSERT_EQ(KolvEmu_Reset(config.c_str()), 0); }

    // "Localizar Impressora" clicked, its closing box answered.
    void Localiza() {
        Dialogs().When("LOCALIZADA COM SUCESSO").Press("OK");
        ClearCalls();
        form->ImgLocalizarClick(form);
        RunUntilIdle();
    }

    fs::path dir_;
    app::TFPrincipal* form = nullptr;
    size_t calls_ = 0;
};

} // namespace console_test
