#pragma once
// A firmware package: a ZIP archive whose first file is the image of one console unit, named after
// the unit and the version ("VELMOR.ZEP_v2.4.0.1.bin"). Loading unpacks only that file, under a
// cleaned name, into a private temporary folder that is removed again, and reads it into a
// FirmwareImage; nothing else of the package ever reaches the disk.

#include "protocol/FirmwareImage.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zep {

enum class FirmwarePackageStatus {
    Loaded,
    NotAZipArchive,  // unreadable, or not a ZIP archive
    NoImage,         // the archive holds no file
    UnknownUnit,     // the first file's name names no console unit
    TooLarge,        // the image is larger than the limit
    Damaged,         // the image cannot be unpacked (bad data or checksum, encrypted) or is empty
    CannotUnpack,    // the temporary folder or file cannot be made
};

struct FirmwarePackage {
    FirmwarePackageStatus status = FirmwarePackageStatus::NotAZipArchive;
    uint8_t targetUnit = 0; // the unit address the image is for (0x11, 0x12), 0 when none is named
    std::string imageName;  // the image's cleaned name inside the package
};

struct FirmwarePackageOptions {
    std::string temporaryParent; // where the private folder is made; empty: the system's temporary folder
    size_t maxImageSize = kMaxFirmwareImageSize;
};

// Loads the package's image into image (which holds no image afterwards unless Loaded). The first
// file entry is the image (folder entries are passed over); its name must name a unit.
FirmwarePackage LoadFirmwarePackage(const std::string& packagePath, FirmwareImage& image,
                                    const FirmwarePackageOptions& options = {});

// The unit address an image name is for, by the unit words in this order: "VELMOR.ZEP" 0x11,
// "VELMOR.PNX" 0x12, "KAVROH.MAIN" 0x11, "KAVROH.MODULE" 0x12 (case matters); 0 for none.
uint8_t FirmwareTargetUnit(std::string_view imageName);

// An entry's stored name made safe to unpack under a folder: backslashes become "/", a drive letter,
// leading slashes and every empty, "." and ".." part are dropped. "" when nothing is left.
std::string CleanPackageEntryName(std::string_view stored);

} // namespace zep
