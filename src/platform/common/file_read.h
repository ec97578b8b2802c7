// Reading a file that a player may have replaced by anything: a folder, a
// FIFO, a device or a huge file. Every loader (images, sounds, the font, and
// through files/ the levels and key=value files) reads through here, so none
// of them can block on a special file or take in more than it asked for.
#pragma once

#include <cstddef>
#include <string>

#include "platform/common/outcome.h"

// The bytes of a regular file of at most maxBytes bytes. The file is opened
// without blocking (a FIFO with no writer would otherwise hang the open) and
// refused unless it is a regular file (links are followed). A failure when
// it is missing (Missing), not a regular file (NotAFile), larger than
// maxBytes (TooLarge) or cannot be read (Unreadable), with a few words
// ("No such file or directory", "not a regular file", "larger than 65536
// bytes").
Outcome<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes);

// The first maxBytes bytes of a regular file (all of a shorter one), read as
// ReadRegularFile reads: for files of which only a beginning is used, such as
// a pack's INFO.txt, whatever their size.
Outcome<std::string> ReadRegularFileStart(const std::string& path, std::size_t maxBytes);

// What the media loaders accept: the largest shipped picture or sound is a
// small fraction of this.
inline constexpr std::size_t kMaxMediaFileBytes = 32u * 1024u * 1024u;
