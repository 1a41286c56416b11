// Outcomes of the tag engine's calls, mapped to result codes by the component.
#pragma once

#include <string>

enum class TagStatus {
    Ok,
    NotLinked,  // no file bound
    CannotRead, // the file cannot be opened
    NotMpeg,    // the file holds no MPEG audio
    SaveFailed, // the tag could not be written; the file is as it was
};

struct TagResult {
    TagStatus status = TagStatus::Ok;
    std::string reason;

    bool Ok() const { return status == TagStatus::Ok; }
};
