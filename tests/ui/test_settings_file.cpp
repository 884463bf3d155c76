// The settings file at the start of a run: what is not a settings file the player can use is
// moved aside once to Tenbrook.conf.bad, said so in a box, and the run starts from the defaults.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPoint>
#include <QSize>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include "ui/settings.h"

namespace {

QByteArray ValidSettings(qsizetype atLeast) {
    QByteArray text = "[Players]\nSwapped=true\n[Filler]\n";
    for (int key = 0; text.size() < atLeast; ++key) text += "Key" + QByteArray::number(key) + "=some value\n";
    return text;
}

QByteArray RandomBytes(qsizetype size) {
    std::mt19937 random(28);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

QList<QMessageBox*> SetAsideBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("SettingsSetAside") && widget->isVisible())
            boxes.append(qobject_cast<QMessageBox*>(widget));
    return boxes;
}

// Opens what is at the path for writing while the test looks, so that a reader the player left
// waiting on a FIFO there gets its end of file instead of hanging the test, and says so.
class FifoWatch {
public:
    explicit FifoWatch(QStringList paths) : Paths(std::move(paths)), Thread([this] { Watch(); }) {}
    ~FifoWatch() { Stop(); }
    // True when a reader was found waiting.
    bool Stop() {
        Done = true;
        if (Thread.joinable()) Thread.join();
        return Waited;
    }

private:
    void Watch() {
        while (!Done) {
            for (const QString& path : Paths) {
                // Succeeds on a FIFO only while a reader has it open.
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    struct stat info {};
                    if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) Waited = true;
                    ::close(fd);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    const QStringList Paths;
    std::atomic<bool> Done{false}, Waited{false};
    std::thread Thread;
};

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { Previous = qgetenv("XDG_CONFIG_HOME"); }
    void TearDown() override {
        qputenv("XDG_CONFIG_HOME", Previous);
        for (QMessageBox* box : SetAsideBoxes()) delete box;
    }
    QByteArray Previous;
};

TEST_F(SettingsFile, WhatIsNoSettingsFileIsSetAsideOnceAndTheDefaultsAreUsed) {
    struct Case {
        const char* Name;
        std::function<bool(const QString& path)> Make;
        const char* Reason; // nullptr: the file is used as it is
        bool OlderBad = false; // a Tenbrook.conf.bad of an earlier run is there
    };
    const auto write = [](const QByteArray& bytes) {
        return [bytes](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
    };
    const Case cases[] = {
        {"50 MB of valid settings", write(ValidSettings(50 << 20)), "larger than 1 MB", true},
        {"1 MB and a byte", write(ValidSettings((1 << 20) + 1).left((1 << 20) + 1)), "larger than 1 MB"},
        {"1 MB of valid settings", write(ValidSettings(1 << 20).left(1 << 20)), nullptr},
        {"random bytes", write(RandomBytes(4096)), "NUL bytes", true},
        {"Latin-1 text", write("[Players]\nSwapped=true\nName=M\xfcller\n"), "not UTF-8 text"},
        {"a NUL byte", write(QByteArray("[Players]\nSwapped=true\n\0\n", 26)), "NUL"},
        {"a line of text", write("[Players]\nSwapped=true\nthis is not a setting\n"), "line 3"},
        {"a folder", [](const QString& path) { return QDir().mkdir(path) && QDir(path).mkdir(QStringLiteral("in")); },
         "a folder", true},
        {"a FIFO", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         "not a regular file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(QDir(config.path()).mkdir(QStringLiteral("Tenbrook")));
        const QString path = config.filePath(QStringLiteral("Tenbrook/Tenbrook.conf"));
        const QString bad = path + QStringLiteral(".bad");
        if (c.OlderBad) {
            ASSERT_TRUE(QDir().mkdir(bad)); // replaced even when it is a folder with something in it
            QFile older(bad + QStringLiteral("/older"));
            ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(c.Make(path));
        const bool madeFolder = QFileInfo(path).isDir();
        const qint64 madeSize = QFileInfo(path).size();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

        FifoWatch fifo({path, bad});
        testing::internal::CaptureStderr();
        const bool swapped = OpenSettings()->value(QStringLiteral("Players/Swapped"), false).toBool();
        for (int again = 0; again < 3; ++again) OpenSettings()->value(QStringLiteral("Players/Swapped"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(fifo.Stop()) << "the player waited on the FIFO";

        if (!c.Reason) {
            EXPECT_TRUE(swapped);
            EXPECT_TRUE(SetAsideBoxes().isEmpty());
            EXPECT_FALSE(QFileInfo::exists(bad));
            continue;
        }
        EXPECT_FALSE(swapped); // the default
        const QFileInfo setAside(bad);
        EXPECT_TRUE(setAside.exists());
        EXPECT_EQ(setAside.isDir(), madeFolder);
        EXPECT_EQ(setAside.size(), madeSize);
        EXPECT_FALSE(QFileInfo::exists(bad + QStringLiteral("/older")));
        const QList<QMessageBox*> boxes = SetAsideBoxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_FALSE(boxes.front()->isModal());
        const QString text = boxes.front()->text();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(bad))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.Reason))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("default settings"))) << text.toStdString();
        EXPECT_NE(said.find(QDir::toNativeSeparators(bad).toStdString()), std::string::npos) << said;

        // The next change writes a settings file of its own in the place, and the junk stays aside.
        OpenSettings()->setValue(QStringLiteral("Players/Swapped"), true);
        const QFileInfo written(path);
        EXPECT_TRUE(written.isFile());
        EXPECT_LT(written.size(), 1024);
        EXPECT_EQ(QFileInfo(bad).size(), madeSize);
        EXPECT_EQ(SetAsideBoxes().size(), 1); // once
        for (QMessageBox* box : SetAsideBoxes()) delete box;
    }
}

// Whatever the player itself writes is a settings file it uses at the next start: values of every
// kind it keeps, with line ends, NUL bytes, non-ASCII text and a key of its own making.
TEST_F(SettingsFile, WhatThePlayerWritesIsNeverSetAside) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QVariant values[] = {
        QStringLiteral("line one\nline two\r\n\tend"),
        QStringList{QStringLiteral("/games/caf\u00e9 \u00fc.bin"), QStringLiteral("a, b; c = d"), QStringLiteral("[x]")},
        QPoint(-12, 34),
        QSize(640, 480),
        true,
        QByteArray("\0\x01\xff=\n", 5),
        QStringLiteral("#not a comment"),
    };
    const QString keys[] = {QStringLiteral("Text/Lines"), QStringLiteral("RecentGames/Files"), QStringLiteral("W/Position"),
                            QStringLiteral("W/Size"), QStringLiteral("Players/Swapped"), QStringLiteral("Bytes/Raw"),
                            QStringLiteral("Odd keys/=; \u00e9#[")};
    for (const bool againWithAnotherPlace : {false, true}) {
        // A second place in between makes the run read the file afresh, as a new run does.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(againWithAnotherPlace ? config.filePath(QStringLiteral("other"))
                                                                          : config.path()));
        OpenSettings()->value(QStringLiteral("Players/Swapped"));
        if (!againWithAnotherPlace) {
            for (std::size_t i = 0; i < std::size(keys); ++i) OpenSettings()->setValue(keys[i], values[i]);
        }
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    for (std::size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(OpenSettings()->value(keys[i]), values[i]) << keys[i].toStdString();
    EXPECT_TRUE(SetAsideBoxes().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(config.filePath(QStringLiteral("Tenbrook/Tenbrook.conf.bad"))));
}

} // namespace
