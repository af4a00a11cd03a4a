#pragma once
// Makes the resource hall (window type "2", both skins) the window the mall facade opens.
namespace mall {

void registerResourceHall();

}  // namespace mall
