// Other programs on the printer's folder: one killed at random moments, two at once. Nothing
// acknowledged is ever lost and nothing half-done is ever visible.
#include "PrinterFixture.h"

#include <csignal>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>

namespace printer_test {
namespace {

// The memory as the dump shows it.
struct Memory {
    struct Document {
        long coo = 0;
        std::string type;
        std::vector<std::string> lines;
    };
    std::map<std::string, std::string> values; // "COO", "CurrencySingular", ...
    std::vector<Document> journal;

    // Turns each \xHH into one byte and copies everything else. Two digits at most are taken, so
    // "\x0AB" is a line feed followed by B. An escape cut short at the end of the text is copied
    // as it stands.
    static std::string Unescape(const std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
                out += char(std::stoi(s.substr(i + 2, 2), nullptr, 16));
                // Three characters here and one from the loop step over the four of the escape.
                i += 3;
            } else {
                out += s[i];
            }
        }
        return out;
    }

    // Splits the dump at CRLF and each line at its first '='. Keys that begin with "Doc" become
    // journal documents in the order of the dump, the others go into values, where a repeated key
    // keeps its last value. Lines without '=' are skipped.
    static Memory Parse(const std::string& dump) {
        Memory m;
        size_t start = 0;
        while (start < dump.size()) {
            size_t end = dump.find("\r\n", start);
            // Without a final CRLF end is npos. The length is then far too large, and substr cuts
            // it to what is left.
            std::string line = dump.substr(start, end - start);
            start = end == std::string::npos ? dump.size() : end + 2;
            size_t eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            if (key.rfind("Doc", 0) == 0) {
                Document d;
                // stol stops at the first character that is not a digit, so it takes the number at
                // the head of the value and leaves the quoted text.
                d.coo = std::stol(value);
                size_t quote = value.find('"');
                // The closing quote has to be the last character: for 124 "AB" the quote is at 4
                // and the size is 8, which leaves 8 - 4 - 2 = 2 characters. Unescaping comes
                // before the split so that escaped line feeds divide the text too.
                std::string text = Unescape(value.substr(quote + 1, value.size() - quote - 2));
                // The type, then the lines, each after a line feed.
                size_t at = text.find('\n');
                d.type = text.substr(0, at);
                // For "T\na\nb" the type is T and the lines are a and b. A text without a line
                // feed has a type and no lines.
                while (at != std::string::npos) {
                    size_t next = text.find('\n', at + 1);
                    d.lines.push_back(text.substr(at + 1, next == std::string::npos ? next : next - at - 1));
                    at = next;
                }
                m.journal.push_back(std::move(d));
            } else {
                m.values[key] = value;
            }
        }
        return m;
    }

    // A missing key or a value that is no number throws, so an absent counter fails the test and
    // is not mistaken for 0.
    long Number(const std::string& key) const { return std::stol(values.at(key)); }
    bool Contains(const Document& d, const std::string& text) const {
        for (const std::string& l : d.lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
};

struct Child {
    pid_t pid = -1;
    int out = -1;
};

// Starts the helper program with its standard output connected to a pipe that the caller reads.
// The caller owns the result and has to pass it to Finish, which closes the pipe and collects the
// process. If the pipe or the fork fails, pid is -1.
Child Spawn(std::vector<std::string> args) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        static std::string program = STRESS_CHILD;
        argv.push_back(program.data());
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed its copy of the write end by now. If it kept it, NextAck would wait
    // for ever after the child's death, since the pipe would not report its end.
    return Child{pid, fds[0]};
}

// The next acknowledged operation, or -1 at the end of the output.
long NextAck(int fd, std::string& pending) {
    // Bytes read beyond one line stay in pending for the next call, so the caller must keep the
    // same string for the same child. A last line without its line feed is not returned: a number
    // cut off by the kill is not an acknowledgement.
    for (;;) {
        if (size_t nl = pending.find('\n'); nl != std::string::npos) {
            long v = std::stol(pending.substr(0, nl));
            pending.erase(0, nl + 1);
            return v;
        }
        char buf[256];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        pending.append(buf, size_t(n));
    }
}

// Returns the raw wait status, to be taken apart with WIFEXITED, WIFSIGNALED and the like.
int Finish(const Child& c) {
    ::close(c.out);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    return status;
}

using Concurrency = PrinterTest;

// The journal is whole: consecutive COOs ending at the counter, the bytes counted are the bytes kept,
// every document complete but the report still open.
void ExpectConsistent(const Memory& m) {
    ASSERT_FALSE(m.journal.empty());
    long bytes = 0;
    for (size_t i = 0; i < m.journal.size(); ++i) {
        const Memory::Document& d = m.journal[i];
        SCOPED_TRACE("COO " + std::to_string(d.coo));
        // The first document has nothing to be compared with: the journal may start at any number
        // but must not skip or repeat one after it.
        if (i > 0) {
            EXPECT_EQ(d.coo, m.journal[i - 1].coo + 1);
        }
        for (const std::string& l : d.lines)
            bytes += long(l.size()) + 2;
        // Only the last document may lack its closing line, and only if it is a report and the
        // counters say that one is open. A reading has no such exception, because it is written as
        // a whole.
        bool last = i + 1 == m.journal.size();
        if (d.type == "LEITURA X") {
            EXPECT_TRUE(m.Contains(d, "Mem\xF3ria Restante"));
        } else if (d.type == "RELATORIO GERENCIAL" && !(last && m.Number("ManagerialOpen") != 0)) {
            EXPECT_TRUE(m.Contains(d, "FIM DO RELAT\xD3RIO GERENCIAL"));
        }
    }
    EXPECT_EQ(m.journal.back().coo, m.Number("COO"));
    // Every journal line was counted when it was kept: the header lines of a document too.
    EXPECT_EQ(bytes, m.Number("JournalBytes"));
}

TEST_F(Concurrency, KilledAtRandomMomentsNothingAcknowledgedIsLostNothingHalfDoneIsSeen) {
    // The fixed seed repeats the choice of waits and delays, but not the exact moment at which a
    // kill meets the child.
    std::mt19937 rng(20261213);
    long lastAck = -1, ackedReadings = 0, attemptedReadings = 0, lastCurrency = -1;
    std::set<long> reports;
    int kills = 0, rounds = 0;
    // A child that finishes before the signal does not count as a kill, so more rounds than kills
    // may be needed. The second limit keeps the loop from running on if kills stay rare.
    while (kills < 50 && rounds < 120) {
        ++rounds;
        // Each child resumes behind the last acknowledged number, so an operation interrupted
        // before its acknowledgement is done again in the next round.
        const long first = lastAck + 1;
        Child c = Spawn({"kill", dir_.string(), std::to_string(first)});
        ASSERT_GT(c.pid, 0);
        std::string pending;
        // Between 0 and 9 acknowledgements are awaited, then up to 1.5 ms more, which spreads the
        // kills over start-up, writing and the gaps between operations.
        int wanted = int(rng() % 10);
        for (int i = 0; i < wanted; ++i) {
            long ack = NextAck(c.out, pending);
            if (ack < 0)
                break;
            lastAck = ack;
        }
        ::usleep(useconds_t(rng() % 1500));
        ::kill(c.pid, SIGKILL);
        // What was acknowledged before the kill counts too.
        for (long ack; (ack = NextAck(c.out, pending)) >= 0;)
            lastAck = ack;
        int status = Finish(c);
        if (WIFSIGNALED(status))
            ++kills;
        else
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the child failed on its own";
        // The number decides the operation: remainder 0 sets the currency, 1 prints a reading, 2
        // prints a report. After 6, 7 and 8 the currency is 6, one more reading is due and report
        // 8 must be found.
        for (long i = first; i <= lastAck; ++i) {
            if (i % 3 == 0)
                lastCurrency = i;
            else if (i % 3 == 1)
                ++ackedReadings;
            else
                reports.insert(i);
        }
        // The operation in flight may have reached the disk or not.
        if ((lastAck + 1) % 3 == 1 && WIFSIGNALED(status))
            ++attemptedReadings;

        SCOPED_TRACE("round " + std::to_string(rounds));
        // Drops what this process has in memory, so the state checked is the one the killed child
        // left in the folder.
        Restart();
        Memory m = Memory::Parse(StateText());
        ASSERT_NO_FATAL_FAILURE(ExpectConsistent(m));
        long readings = 0;
        std::set<long> printed;
        for (const Memory::Document& d : m.journal) {
            readings += d.type == "LEITURA X";
            // The report texts carry their operation number as L and digits. The digit test keeps
            // out ordinary lines that merely start with L, such as a title.
            for (const std::string& l : d.lines)
                if (l.size() > 1 && l[0] == 'L' && std::isdigit(static_cast<unsigned char>(l[1])))
                    printed.insert(std::stol(l.substr(1)));
        }
        EXPECT_GE(readings, ackedReadings);
        // An interrupted reading may have been stored without being acknowledged and then been
        // repeated. With 5 acknowledged and 2 interrupted, between 5 and 7 are right.
        EXPECT_LE(readings, ackedReadings + attemptedReadings);
        for (long r : reports)
            EXPECT_TRUE(printed.count(r)) << "report " << r << " acknowledged and lost";
        std::string currency = Memory::Unescape(m.values["CurrencySingular"]);
        if (lastCurrency >= 0) {
            ASSERT_GE(currency.size(), 3u);
            long named = std::stol(currency.substr(2));
            // With 8 acknowledged the last currency is 6, but 9 may have been stored just before
            // the kill. Both are allowed; anything older than 6 would be a lost change.
            EXPECT_GE(named, lastCurrency);
            EXPECT_LE(named, lastAck + 1);
        }
        // Stops at the first bad round, so that the folder and the messages belong to the round
        // that failed.
        if (HasFatalFailure() || HasFailure())
            break;
    }
    EXPECT_EQ(kills, 50);
    std::printf("kills: %d in %d rounds, %ld operations acknowledged\n", kills, rounds, lastAck + 1);
}

TEST_F(Concurrency, TwoProgramsOnOneFolderKeepEachOthersChanges) {
    // Both children are started before either is waited for, so their changes can overlap on the
    // same folder.
    Child a = Spawn({"tables", dir_.string(), "A"});
    Child b = Spawn({"tables", dir_.string(), "B"});
    int statusA = Finish(a), statusB = Finish(b);
    ASSERT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0);
    ASSERT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0);
    Restart();
    Memory m = Memory::Parse(StateText());
    ExpectConsistent(m);
    // Numbers 1 and 2 of the totals and 1 of the reports are left out. That leaves 26 totals and
    // 29 reports, the same figures as the readings counted below.
    for (int i = 3; i <= 28; ++i) {
        std::string index = (i < 10 ? "0" : "") + std::to_string(i);
        EXPECT_NE(m.values["Total" + index].find("\"TOT" + index + "\""), std::string::npos) << index;
    }
    for (int i = 2; i <= 30; ++i) {
        std::string index = (i < 10 ? "0" : "") + std::to_string(i);
        EXPECT_NE(m.values["Report" + index].find("\"REL" + index + "\""), std::string::npos) << index;
    }
    // 26 readings of one and 29 of the other.
    EXPECT_EQ(m.journal.size(), 26u + 29u);
    EXPECT_EQ(m.Number("COO"), 123 + 26 + 29);
}

TEST_F(Concurrency, TwoProgramsWritingOneIniFileKeepEveryKey) {
    const std::string ini = (dir_ / "shared.ini").string();
    Child a = Spawn({"ini", ini, "A", "150"});
    Child b = Spawn({"ini", ini, "B", "150"});
    int statusA = Finish(a), statusB = Finish(b);
    ASSERT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0);
    ASSERT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0);
    std::string text = ReadFile(ini);
    for (const char* prefix : {"A", "B"})
        for (int i = 0; i < 150; ++i) {
            // The line ends on both sides make the match exact: without them A1=v1 would also be
            // found inside A1=v10.
            std::string line =
                "\r\n" + std::string(prefix) + std::to_string(i) + "=v" + std::to_string(i) + "\r\n";
            EXPECT_NE(text.find(line), std::string::npos) << line;
        }
    // No file with this prefix may be left beside the finished one after both programs have ended.
    EXPECT_TRUE(FilesStartingWith("shared.ini.~").empty());
}

} // namespace
} // namespace printer_test
