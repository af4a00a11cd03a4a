#pragma once
namespace mall {

// Registers the welfare folder's boot popups with the mall's makers and its feature
// cells with the gift-centre and super-discount content tables.
void registerWelfare();

}  // namespace mall
