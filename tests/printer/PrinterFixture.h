// A fresh emulated printer in a temporary base folder for every test, reached through the C interface.
#pragma once

#include "printer/kolvfi32/kolvemu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace printer_test {

namespace fs = std::filesystem;

struct St {
    int ack = -1, st1 = -1, st2 = -1, st3 = -1;
    bool operator==(const St&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const St& s) {
    return os << "[" << s.ack << "," << s.st1 << "," << s.st2 << "," << s.st3 << "]";
}

// An output buffer as the utility passes it: N spaces and a NUL, followed here by canary bytes that
// must survive the call.
class Buffer {
public:
    explicit Buffer(size_t n) : n_(n), bytes_(n + 1 + kCanary, '#') {
        std::fill(bytes_.begin(), bytes_.begin() + std::ptrdiff_t(n), ' ');
        bytes_[n] = '\0';
    }
    char* data() { return bytes_.data(); }
    // The text up to the first NUL (at most N bytes).
    std::string Text() const { return std::string(bytes_.data(), strnlen(bytes_.data(), n_)); }
    // All N bytes.
    std::string Bytes() const { return std::string(bytes_.data(), n_); }
    bool Untouched() const { return Bytes() == std::string(n_, ' '); }
    bool CanaryIntact() const {
        if (bytes_[n_] != '\0')
            return false;
        for (size_t i = n_ + 1; i < bytes_.size(); ++i)
            if (bytes_[i] != '#')
                return false;
        return true;
    }

private:
    static constexpr size_t kCanary = 16;
    size_t n_;
    std::string bytes_;
};

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        dir_ = TestRoot() / ("kolvemu-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        KolvEmu_SetBaseDir(dir_.c_str());
        KolvEmu_SetClock("2026-03-10 10:00:00");
        KolvEmu_Reset(nullptr);
        LibraryIni("USB", "1");
    }
    void TearDown() override {
        KolvEmu_SetBaseDir(nullptr);
        KolvEmu_SetClock(nullptr);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

public:
    // Every committed call is flushed to disk; a folder in memory keeps the tests quick, and a kill
    // loses nothing there either.
    static fs::path TestRoot() {
        std::error_code ec;
        if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0)
            return "/dev/shm";
        return fs::temp_directory_path();
    }
    // The files of the base folder whose names start with `prefix`, sorted.
    std::vector<fs::path> FilesStartingWith(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind(prefix, 0) == 0)
                found.push_back(e.path());
        std::sort(found.begin(), found.end());
        return found;
    }
    // A new printer with this KolvEmu.ini.
    void Emu(const std::string& config) { ASSERT_EQ(KolvEmu_Reset(config.c_str()), 0); }
    // KOLVFI32.ini as the utility leaves it during the detection.
    void LibraryIni(const std::string& porta, const std::string& impressora, const std::string& extra = "") {
        WriteFile("KOLVFI32.ini", "[Sistema]\r\nPath=" + dir_.string() + "/\r\nRetorno=0\r\nStatus=0\r\n" +
                                      "ControlePorta=0\r\nPorta=" + porta + "\r\n" + extra +
                                      "[MFD]\r\nImpressora=" + impressora + "\r\n");
    }
    // The program starting again: everything is read from the files.
    void Restart() { KolvEmu_SetBaseDir(dir_.c_str()); }

    void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string ReadFile(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string Log() const {
        int n = KolvEmu_ReadLog(nullptr, 0);
        std::string s(size_t(n) + 1, '\0');
        KolvEmu_ReadLog(s.data(), n + 1);
        s.resize(size_t(n));
        return s;
    }
    std::string StateText() const {
        int n = KolvEmu_ReadState(nullptr, 0);
        std::string s(size_t(n) + 1, '\0');
        KolvEmu_ReadState(s.data(), n + 1);
        s.resize(size_t(n));
        return s;
    }

    // The paper roll, and what was printed on it since `from` bytes.
    std::string Roll() const { return ReadFile(dir_ / "KolvEmu.prn"); }
    std::string RetornoText() const { return ReadFile(dir_ / "Retorno.txt"); }
    // A value of the stored state ("COO", "CRZ", ...), as text.
    std::string StateValue(const std::string& key) const {
        std::string s = StateText();
        size_t at = s.find("\r\n" + key + "=");
        if (at == std::string::npos)
            return "";
        at += key.size() + 3;
        return s.substr(at, s.find("\r\n", at) - at);
    }
    // A matrix printer of the older protocol on COM1, with more of KolvEmu.ini.
    void Matrix(const std::string& model = "SefraFI", const std::string& more = "") {
        Emu("[Printer]\nModel=" + model + "\nPort=COM1\n" + more);
        LibraryIni("COM1", "0");
    }

    St Mfd() const {
        St s;
        Kolvanta_FI_RetornoImpressoraMFD(&s.ack, &s.st1, &s.st2, &s.st3);
        return s;
    }
    St Old() const {
        St s;
        Kolvanta_FI_RetornoImpressora(&s.ack, &s.st1, &s.st2);
        return s;
    }

protected:
    fs::path dir_;
};

} // namespace printer_test
