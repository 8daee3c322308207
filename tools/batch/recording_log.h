// A recording's egomap.log written from inside the batch: the run's frame lines and messages
// go into one file in the order they are written, as `>egomap.log 2>&1` puts the standard
// output and error of an egomap process, so that both logs hold the same bytes.
#pragma once

#include <streambuf>
#include <string>

#include "egomap/map/message_sink.h"

class RecordingLog : public std::streambuf {
public:
    RecordingLog() = default;
    ~RecordingLog() override;
    RecordingLog(const RecordingLog&) = delete;
    RecordingLog& operator=(const RecordingLog&) = delete;

    // Creates or empties the file; false when it cannot be opened.
    bool open(const std::string& path);
    // Writes what is held and closes the file; false when a write failed.
    bool close();
    // The errno of the failed open or write; 0 while none failed.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    // A flush asks nothing of the file: the text is written in large pieces, and the order of
    // the bytes is the order of the writes either way. It fails once a write has failed, as a
    // flush of a process's standard output would.
    int sync() override { return failed_ ? -1 : 0; }

private:
    bool drain();

    // Records errno of a failed system call.
    void fail();

    int fd_ = -1;
    bool failed_ = false;
    int error_ = 0;
    std::string held_;
};

// The messages of a run into its log: each message's text and a line end, as the command's
// standard error sink writes them.
class RecordingLogSink : public egomap::MessageSink {
public:
    explicit RecordingLogSink(RecordingLog& log) : log_(log) {}
    void write(const egomap::Message& message) override;

private:
    RecordingLog& log_;
};
