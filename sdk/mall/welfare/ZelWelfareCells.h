#pragma once
// Registers the welfare features' cells with the gift-centre and super-discount content
// tables. The publisher's mall start calls it with the other folders' registrations.
namespace mall {

void registerWelfareCells();

}  // namespace mall
