// Finding the file of a host face. fontconfig's library and its configuration (with expat's
// parser, half a megabyte of pages and a megabyte of heap) are only needed while faces are looked
// up, which a program does when it starts and seldom afterwards; so the library is loaded for the
// lookups and unloaded again when the program goes idle. Its answers are kept on disk with what
// they depend on (kept_faces.h), so that a program started again on the same host finds its faces
// without loading fontconfig at all.
#pragma once

#include <optional>
#include <string>

namespace win16::gdi {

struct FaceFile {
    std::string path;
    int index = 0; // the face's index in a file of several
};

// The file of the face fontconfig picks for the family (another face when it is missing), from the
// kept answers while they are valid. None when fontconfig cannot be loaded or knows no scalable
// face at all.
std::optional<FaceFile> LookUpFaceFile(const std::string& family, bool bold, bool italic);

// Lets go of fontconfig's configuration and library, and gives the freed heap back to the host.
// Cheap when nothing was looked up since the last call; the next lookup loads them again.
void UnloadFaceLookup();

} // namespace win16::gdi
