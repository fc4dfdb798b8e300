#include "uninstall_data.h"

#include <cstring>

namespace {

// Copies text into a NUL-padded field; a text that fills the field keeps no terminator.
void AppendField(std::string& out, const char* text, size_t size) {
    const size_t length = strnlen(text, size);
    out.append(text, length);
    out.append(size - length, '\0');
}

std::string FieldText(const std::string& bytes, size_t offset, size_t size) {
    if (bytes.size() <= offset) return std::string();
    const std::string field = bytes.substr(offset, size);
    return field.substr(0, field.find('\0'));
}

}  // namespace

std::string BuildUninstallData(const InstallManifest& manifest) {
    std::string data;
    // Cut to its field like every other text (no formatting call: printf's
    // implementation alone would add some 20 KB to the installer).
    const std::string identification = std::string(manifest.shortcutName) + ".lnk";
    AppendField(data, identification.c_str(), kIdentificationFieldSize);
    AppendField(data, manifest.productName, kNameFieldSize);
    const auto& commands = manifest.uninstallCommands;
    for (int i = 0; i < commands.count; ++i) AppendField(data, commands.entries[i], kCommandRecordSize);
    return data;
}

UninstallDataHead ParseUninstallDataHead(const std::string& bytes) {
    return {FieldText(bytes, 0, kIdentificationFieldSize),
            FieldText(bytes, kIdentificationFieldSize, kNameFieldSize)};
}

bool ParseUninstallData(const std::string& bytes, UninstallRecords& records) {
    constexpr size_t kHeadSize = kIdentificationFieldSize + kNameFieldSize;
    if (bytes.size() < kHeadSize || (bytes.size() - kHeadSize) % kCommandRecordSize != 0) return false;
    const UninstallDataHead head = ParseUninstallDataHead(bytes);
    if (head.identification.empty() || head.name.empty()) return false;
    records.shortcutFile = head.identification;
    records.productName = head.name;
    records.commands.clear();
    for (size_t offset = kHeadSize; offset < bytes.size(); offset += kCommandRecordSize) {
        records.commands.push_back(FieldText(bytes, offset, kCommandRecordSize));
    }
    return true;
}

bool IsInnoIdentification(const std::u16string& identification) {
    return identification.compare(0, 4, u"Inno") == 0;
}

bool IsPlainFileName(const std::u16string& name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    return name.find_first_of(u"\\/:") == std::u16string::npos;
}

std::u16string ShortcutFileOfName(const std::u16string& name) {
    return IsPlainFileName(name) ? name + u".lnk" : std::u16string();
}
