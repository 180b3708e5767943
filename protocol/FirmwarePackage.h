#pragma once
// A firmware package: a ZIP archive whose first file is the image of one console unit, named after
// the unit and the version ("VELMOR.ZEP_v2.4.0.1.bin"). Loading unpacks only that file, under a
// cleaned name, into a private temporary folder that is removed again, and reads it into a
// FirmwareImage; nothing else of the package ever reaches the disk.

#include "protocol/FirmwareImage.h"

#include <atomic>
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
    Damaged,         // the image cannot be unpacked (bad data, encrypted) or is empty
    CannotUnpack,    // the temporary folder or file cannot be made
    UnsupportedMethod, // the image is compressed other than stored (0) or deflated (8), e.g. bzip2 (12)
    ChecksumMismatch,  // the bytes read from the image do not give the CRC its directory record holds
    SymbolicLink,      // the image entry is a symbolic link (its "data" is the link's target)
    ImageInFolder,     // the image entry lies inside a folder of the package
    NameTooLong,       // the image's name is longer than a file name may be
    Interrupted,       // the caller's stop request came while unpacking
};

struct FirmwarePackage {
    FirmwarePackageStatus status = FirmwarePackageStatus::NotAZipArchive;
    uint8_t targetUnit = 0; // the unit address the image is for (0x11, 0x12), 0 when none is named
    std::string imageName;  // the image's cleaned name inside the package
    uint16_t method = 0;    // the image entry's compression method
};

struct FirmwarePackageOptions {
    std::string temporaryParent; // where the private folder is made; empty: the system's temporary folder
    size_t maxImageSize = kMaxFirmwareImageSize;
    // Read between chunks while unpacking; true ends the load (Interrupted), the folder removed.
    const std::atomic<bool>* stop = nullptr;
};

// Loads the package's image into image (which holds no image afterwards unless Loaded). The first
// file entry is the image (folder entries are passed over); its name must name a unit, and it must
// be a plain file at the top of the package, stored or deflated, whose bytes match its CRC.
FirmwarePackage LoadFirmwarePackage(const std::string& packagePath, FirmwareImage& image,
                                    const FirmwarePackageOptions& options = {});

// The unit address an image name is for, by the unit words in this order: "VELMOR.ZEP" 0x11,
// "VELMOR.PNX" 0x12, "KAVROH.MAIN" 0x11, "KAVROH.MODULE" 0x12 (case matters); 0 for none.
uint8_t FirmwareTargetUnit(std::string_view imageName);

// An entry's stored name made safe to unpack under a folder: backslashes become "/", a drive letter,
// leading slashes and every empty, "." and ".." part are dropped. "" when nothing is left.
std::string CleanPackageEntryName(std::string_view stored);

} // namespace zep
