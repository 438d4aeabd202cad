/*
 * The host's panel toolkit, the table GlobalLookup returns for "ZRPanelServices".
 * Plain C; compiles as C99 and as C++20. Pointers travel as VAL_INTEGER values (intptr_t).
 */
#ifndef ZR_PANELS_H
#define ZR_PANELS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Value types of ControlValue, and descriptor type codes of ControlDesc. */
#define VAL_STRING 1
#define VAL_INTEGER 2
#define VAL_BOOLEAN 8
#define VAL_CHOICE 9
#define VAL_TEXT 12
#define VAL_LIST 18
#define VAL_AREA 19

/* Control attributes. Boxes are in pixels; the field box lies right of the label. */
#define CA_LEFT 0
#define CA_TOP 1
#define CA_WIDTH 2
#define CA_HEIGHT 3
#define CA_VALUE 4
#define CA_FIELD_LEFT 5
#define CA_FIELD_TOP 6
#define CA_FIELD_WIDTH 7
#define CA_FIELD_HEIGHT 8
#define CA_LABEL_WIDTH 9
#define CA_DRAW_HANDLER 13
#define CA_EVENT_HANDLER 14
#define CA_USER_DATA 16
#define CA_PANEL 17
#define CA_SERVICES 18

/* Panel attributes. PA_WIDTH is read into an int32_t; PA_HEIGHT is set from an int32_t's
 * address; PA_DRAW_HANDLER and PA_USER_DATA are passed as themselves. */
#define PA_WIDTH 2
#define PA_HEIGHT 3
#define PA_DRAW_HANDLER 7
#define PA_USER_DATA 12

/* Draw modes. */
#define DM_HIDE 0
#define DM_NORMAL 1
#define DM_DISABLED 2
#define DM_REFRESH 3

/* Line colours. */
#define COLOR_CONTROL_FRAME 4100
#define COLOR_FIELD_FRAME 4105
#define COLOR_TAB_RULE 4106

/* Border styles of drawBorder. */
#define BORDER_SEPARATOR 0
#define BORDER_GROUP 1
#define BORDER_HIGHLIGHT 3

/* Open flags of openPanel: bit 1 an OK button, bit 2 a Cancel button, bit 4 a panel that
 * draws its own content. */
#define OPEN_OK_BUTTON 1
#define OPEN_CANCEL_BUTTON 2
#define OPEN_OWN_DRAWING 4
#define OPEN_FLAGS_NOTE 1
#define OPEN_FLAGS_DIALOG 3
#define OPEN_FLAGS_GALLERY 7

/* Width of a string field ("InfoControl", "EditControl") is given in character cells of this
 * many pixels; the width of a list box in pixels. */
#define ZR_CHAR_CELL 5

/* A panel record: opaque but for its third member, the panel's drawing surface (0 when the
 * panel has none). */
typedef struct PanelRecord {
    void *hostPanel;
    void *hostServices;
    void *surface;
} PanelRecord;

/* A value given to or read from a control: the type, a pointer-wide value, the size. */
typedef struct ControlValue {
    int32_t type; /* VAL_STRING or VAL_INTEGER */
    union {
        intptr_t integer; /* VAL_INTEGER; pointers travel as this */
        char *text;       /* VAL_STRING: the text (set) or the buffer to fill (get); the caller's */
    } value;
    int32_t size; /* string set: text length; string get: buffer capacity */
} ControlValue;

typedef struct ControlRecord ControlRecord;
struct ControlRecord {
    void (*drawControl)(ControlRecord *control, int32_t mode);
    void (*getAttr)(ControlRecord *control, int32_t code, ControlValue *value);
    void (*setAttr)(ControlRecord *control, int32_t code, ControlValue *value);
};

/* Handlers, set through setAttr / setPanelAttr as pointer-wide integers. */
typedef int32_t (*EventHandler)(ControlRecord *control, void *userData);
typedef void (*AreaDrawHandler)(ControlRecord *control, void *userData, int32_t mode);
typedef void (*PanelDrawHandler)(PanelRecord *panel, void *userData);
typedef int32_t (*ListCountFunc)(void *userData);
/* The row's text is the module's; the toolkit copies it before it calls the module again. */
typedef const char *(*ListItemFunc)(void *userData, int32_t row);

/* Control type names, as addControl takes them. */
#define ZR_TEXT_CONTROL "TextControl"
#define ZR_INFO_CONTROL "InfoControl"
#define ZR_EDIT_CONTROL "EditControl"
#define ZR_BUTTON_CONTROL "ButtonControl"
#define ZR_NUM_CONTROL "NumControl"
#define ZR_BOOL_CONTROL "BoolControl"
#define ZR_TAB_CHOICE_CONTROL "TabChoiceControl"
#define ZR_LIST_BOX_CONTROL "ListBoxControl"
#define ZR_AREA_CONTROL "AreaControl"

/*
 * Control descriptors, by type name:
 *   "TextControl"      VAL_TEXT     text.lines: null-terminated array of lines
 *   "InfoControl"      VAL_STRING   string.width
 *   "EditControl"      VAL_STRING   string.width
 *   "ButtonControl"    VAL_INTEGER  nothing
 *   "NumControl"       VAL_INTEGER  nothing
 *   "BoolControl"      VAL_BOOLEAN  nothing
 *   "TabChoiceControl" VAL_CHOICE   choice.items: null-terminated tab names, choice.zero
 *   "ListBoxControl"   VAL_LIST     list.width, list.visibleRows, list.zero, list.count,
 *                                   list.item (both called with the list box's user data)
 *   "AreaControl"      VAL_AREA     area.width, area.height
 */
/* A descriptor, and the texts and arrays it points at, are the caller's; they stay valid until
 * the panel is destroyed. */
typedef struct ControlDesc {
    int32_t type;
    union {
        struct {
            const char *const *lines;
        } text;
        struct {
            int32_t width;
        } string;
        struct {
            const char *const *items;
            int32_t zero;
        } choice;
        struct {
            int32_t width;
            int32_t visibleRows;
            int32_t zero;
            ListCountFunc count;
            ListItemFunc item;
        } list;
        struct {
            int32_t width;
            int32_t height;
        } area;
    } shape;
} ControlDesc;

typedef struct DrawServices {
    void (*drawRGBPixel)(PanelRecord *panel, int32_t red, int32_t green, int32_t blue, int32_t x,
                         int32_t y);
    void (*drawLine)(PanelRecord *panel, int32_t colour, int32_t x1, int32_t y1, int32_t x2,
                     int32_t y2);
    void (*drawBorder)(PanelRecord *panel, int32_t style, int32_t x, int32_t y, int32_t width,
                       int32_t height);
} DrawServices;

/* Ownership: a panel record is the toolkit's and stays valid until destroyPanel; a control
 * record is the toolkit's and stays valid until its panel is destroyed. A title or label is the
 * caller's and is read during the call only. Pointers read with getAttr (CA_PANEL,
 * CA_SERVICES) are the toolkit's and follow the same rules. */
typedef struct PanelServices {
    PanelRecord *(*createPanel)(const char *title, void *context);
    void (*destroyPanel)(PanelRecord *panel);
    int32_t (*openPanel)(PanelRecord *panel, int32_t flags); /* nonzero when confirmed */
    void (*getPanelAttr)(PanelRecord *panel, int32_t code, void *value);
    void (*setPanelAttr)(PanelRecord *panel, int32_t code, void *value);
    ControlRecord *(*addControl)(PanelRecord *panel, const char *typeName, const ControlDesc *desc,
                                 const char *label);
    ControlRecord *(*nextControl)(PanelRecord *panel, ControlRecord *control);
    const DrawServices *drawServices;
} PanelServices;

#ifdef __cplusplus
}
#endif

#endif
