// The WAVBase table: loading it from and saving it to an INI section, its sort order, the match of
// a sender line, the edits of the WAVBase dialog, and the temporary backup that lets a dialog's
// Cancel undo those edits. Each entry holds its two texts in fixed arrays, so once the array of
// entries has room, an entry or a new sound file cannot fail to fit.
#include "sound/wavbase.h"

#include "common/errorbox.h"
#include "common/settings.h"

#include <dos.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

WAVBASE WAVBase = {{}, 0};
WORD WAVBaseChanged = 0;

namespace {

const char Section[] = "WAVBase";

// A table larger than a signed 16-bit index can name is cut there: sound indexes are 16 bits.
const size_t MaxEntries = 32767;

// A name of the form PSTLTn.$$$ is a DOS 8.3 name only up to n = 999.
const int MaxBackupNumber = 999;

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Letters A to Z as small letters, at most size - 1 characters of `text`.
void CopyLowered(LPSTR dest, LPCSTR text, int size) {
    int i = 0;
    for (; i < size - 1 && text[i] != '\0'; ++i) dest[i] = LowerAscii(text[i]);
    dest[i] = '\0';
}

// TRUE when `longer` begins with `shorter` and goes on, compared as the match compares letters.
BOOL ExtendsText(LPCSTR longer, LPCSTR shorter) {
    for (; *shorter != '\0'; ++longer, ++shorter)
        if (LowerAscii(*longer) != LowerAscii(*shorter)) return FALSE;
    return *longer != '\0';
}

// Table order. The prefix rule comes first, so that "bobby" is tried before "bob" whatever the
// collation of lstrcmpi makes of the two.
BOOL SortsBefore(const WAVBaseEntry& a, const WAVBaseEntry& b) {
    if (ExtendsText(a.match, b.match)) return TRUE;
    if (ExtendsText(b.match, a.match)) return FALSE;
    return lstrcmpi(a.match, b.match) > 0;
}

// An insertion sort: the table is small, equal texts keep their order, and it ends whatever the
// comparison answers.
void SortTable() {
    auto& entries = WAVBase.entries;
    for (size_t i = 1; i < entries.size(); ++i) {
        WAVBaseEntry moving = entries[i];
        size_t j = i;
        for (; j > 0 && SortsBefore(moving, entries[j - 1]); --j) entries[j] = entries[j - 1];
        entries[j] = moving;
    }
}

void SetEntryCount() {
    WAVBase.entryCount = static_cast<int16_t>(WAVBase.entries.size());
}

void ReleaseTable() {
    std::vector<WAVBaseEntry>().swap(WAVBase.entries);
    WAVBase.entryCount = 0;
}

BOOL NamesEntry(int index) {
    return index >= 0 && index < WAVBase.entryCount;
}

// An entry from a stored key "match#sound file". A key without "#", which only a hand-edited
// file holds, becomes a match text with an empty sound file, so it shows in the WAVBase dialog
// and survives the next save.
WAVBaseEntry EntryFromKey(LPCSTR key, size_t length) {
    WAVBaseEntry entry = {};
    const char* hash = static_cast<const char*>(std::memchr(key, '#', length));
    size_t matchLength = hash != nullptr ? static_cast<size_t>(hash - key) : length;
    std::memcpy(entry.match, key, std::min(matchLength, sizeof(entry.match) - 1));
    if (hash != nullptr) {
        size_t soundLength = length - matchLength - 1;
        std::memcpy(entry.soundFile, hash + 1, std::min(soundLength, sizeof(entry.soundFile) - 1));
    }
    return entry;
}

// The length of a name in the key list, which ends at its zero or at the end of the buffer.
size_t NameLength(const char* name, const char* end) {
    const void* zero = std::memchr(name, '\0', static_cast<size_t>(end - name));
    return zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - name)
                           : static_cast<size_t>(end - name);
}

// Puts the first free backup name in `folder` into `name`: 1 when one was found, 0 when every
// number is taken, -1 when names there cannot be tested (no such folder, a name too long, ...).
int FindBackupName(LPCSTR folder, LPSTR name, int size) {
    size_t length = std::strlen(folder);
    LPCSTR separator =
        (length > 0 && std::strchr("/\\:", folder[length - 1]) != nullptr) ? "" : "\\";
    for (int number = 0; number <= MaxBackupNumber; ++number) {
        int written = std::snprintf(name, size, "%s%sPSTLT%d.$$$", folder, separator, number);
        if (written < 0 || written >= size) return -1;
        unsigned attrib = 0;
        unsigned error = _dos_getfileattr(name, &attrib);
        if (error == DOSERR_FILE_NOT_FOUND) return 1;
        if (error != 0) return -1;
    }
    return 0;
}

} // namespace

int LoadWAVBase(LPCSTR file) {
    uint32_t size = 0;
    uint16_t date = 0, time = 0;
    if (_dos_getfileinfo(file, &size, &date, &time) != 0) return 0;
    ReleaseTable();

    // The key list cannot be longer than the file that holds it.
    std::vector<char> keys;
    try {
        keys.assign(static_cast<size_t>(size) + 2, '\0');
    } catch (const std::bad_alloc&) {
        ErrorBox("Can't allocate memory for WAVBase");
        return -1;
    }
    int bufferSize = static_cast<int>(std::min<size_t>(keys.size(), INT_MAX));
    GetPrivateProfileString(Section, nullptr, "", keys.data(), bufferSize, file);

    const char* end = keys.data() + keys.size();
    size_t count = 0;
    for (const char* key = keys.data(); key < end && *key != '\0' && count < MaxEntries; ++count)
        key += NameLength(key, end) + 1;
    try {
        WAVBase.entries.reserve(count);
    } catch (const std::bad_alloc&) {
        ErrorBox("Can't allocate memory for WAVBase table");
        ReleaseTable();
        return -1;
    }

    const char* key = keys.data();
    for (size_t i = 0; i < count; ++i) {
        size_t length = NameLength(key, end);
        WAVBase.entries.push_back(EntryFromKey(key, length));
        key += length + 1;
    }
    SetEntryCount();
    SortTable();
    return 0;
}

int SaveWAVBase(LPCSTR file) {
    WritePrivateProfileString(Section, nullptr, nullptr, file);
    for (const WAVBaseEntry& entry : WAVBase.entries) {
        char key[sizeof(entry.match) + sizeof(entry.soundFile)];
        std::snprintf(key, sizeof(key), "%s#%s", entry.match, entry.soundFile);
        if (!WritePrivateProfileString(Section, key, "", file)) {
            ErrorBox("Error saving WAVBase");
            return -1;
        }
    }
    return 0;
}

int MatchSound(LPCSTR text) {
    if (text == nullptr) return -1;
    char lowered[255];
    CopyLowered(lowered, text, sizeof(lowered));
    for (int index = 0; index < WAVBase.entryCount; ++index) {
        char match[sizeof(WAVBaseEntry::match)];
        CopyLowered(match, WAVBase.entries[index].match, sizeof(match));
        if (std::strstr(lowered, match) != nullptr) return index;
    }
    return -1;
}

LPCSTR WAVBaseSoundFile(int index) {
    return NamesEntry(index) ? WAVBase.entries[index].soundFile : "";
}

BOOL AddWAVBaseEntry(LPCSTR match, LPCSTR soundFile) {
    WAVBaseEntry entry = {};
    lstrcpyn(entry.match, match, sizeof(entry.match));
    lstrcpyn(entry.soundFile, soundFile, sizeof(entry.soundFile));
    try {
        WAVBase.entries.push_back(entry);
    } catch (const std::bad_alloc&) {
        ErrorBox("Can't allocate memory for new WAVBase entry");
        return FALSE;
    }
    SetEntryCount();
    SortTable();
    WAVBaseChanged = 1;
    return TRUE;
}

void DeleteWAVBaseEntry(int index) {
    if (!NamesEntry(index)) return;
    WAVBase.entries.erase(WAVBase.entries.begin() + index);
    SetEntryCount();
    WAVBaseChanged = 1;
}

BOOL ReplaceWAVBaseSound(int index, LPCSTR soundFile) {
    if (!NamesEntry(index)) return FALSE;
    lstrcpyn(WAVBase.entries[index].soundFile, soundFile, sizeof(WAVBaseEntry::soundFile));
    WAVBaseChanged = 1;
    return TRUE;
}

BOOL MakeWAVBaseBackup(LPSTR name, int size) {
    // The folder named by TMP first; where names cannot be tested there, the current directory.
    LPCSTR tmp = _dos_getenv("TMP");
    int found = -1;
    if (tmp != nullptr && tmp[0] != '\0') found = FindBackupName(tmp, name, size);
    if (found < 0) found = FindBackupName(CurrentDir, name, size);

    // The file is made at once, also for an empty table: its name is then taken, and restoring
    // it empties the table again, so Cancel also undoes entries added to an empty WAVBase.
    DOSFILE* backup = found > 0 ? _fsopen(name, "wt", SH_DENYNO) : nullptr;
    if (backup == nullptr) {
        ErrorBox("Can't create temporary file for WAVBase");
        if (size > 0) name[0] = '\0';
        return FALSE;
    }
    _fclose(backup);
    SaveWAVBase(name);
    return TRUE;
}

void RestoreWAVBaseBackup(LPCSTR name) {
    if (name == nullptr || name[0] == '\0') return;
    LoadWAVBase(name);
    _dos_unlink(name);
}

void DropWAVBaseBackup(LPCSTR name) {
    if (name == nullptr || name[0] == '\0') return;
    _dos_unlink(name);
}

void FreeWAVBase() {
    ReleaseTable();
}
