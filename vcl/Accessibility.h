// How the layer's own controls appear to screen readers (AT-SPI on Linux): a panel is a
// label whose name is its caption, an image is a graphic whose name says what it shows
// and whose description carries what it reads. Qt's own controls (sliders, menus, the
// edit box) keep Qt's accessible interfaces. Qt itself announces a changed accessible
// name or description to the screen reader.
// Thread: window thread only.
#pragma once

class QObject;

namespace vcl {

// Registers the accessible interfaces of TPanel and TImage with Qt; the controls call it
// when they are made, so that no interface is made before it.
void InstallAccessibility();

// Drops the interface Qt made for `object` before it became what the layer shows
// differently (a spoken slider, a reading panel), so that the next query makes the
// layer's. Call it before a screen reader has seen the object.
void RenewAccessible(QObject& object);

}  // namespace vcl
