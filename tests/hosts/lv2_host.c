/* A small LV2 host for tests, built on lilv as real hosts are.

     lv2_host URI points
         one line per writable parameter that has scale points, as a host reads them to build a
         menu: "label<TAB>minimum<TAB>maximum" and then "<TAB>value=point label" for each point,
         in the order of their values.
     lv2_host URI author
        the maintainer as a host shows it: "name<TAB>...", "homepage<TAB>..." and "email<TAB>..."
        lines (empty after the tab when the bundle names none). Fails when a link is empty or
        file-relative (a file: IRI, as an empty or bare link resolves to), or when the e-mail is no
        mailto: link.
    lv2_host URI set LABEL POINT
         instantiates the plug-in, sets the parameter labelled LABEL to the value of its scale
         point POINT with a patch:Set message on the control port (as a host's menu does), runs one
         block and saves the plug-in's state; prints "key<TAB>value" for each text property saved.

   The plug-in is found on LV2_PATH. Exit code 0 on success, 1 on any failure (with a message). */

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Frames of the one block that is run. The audio buffers and both block length options take their
   size from it, so the plug-in is told exactly what it gets. */
#define BLOCK 256
/* Bytes in each of the two atom buffers. They are arrays of uint64_t for the 8-byte alignment
   atoms need, so keep this a multiple of 8. */
#define ATOM_BYTES 65536
#define MAX_URIS 512
/* Callers of pointsOf size their arrays with this, and pointsOf stops filling at it; the two must
   stay the same. */
#define MAX_POINTS 64

/* The URID table: URID n is the string at index n - 1, because LV2 reserves 0 for "no URID".
   Entries are not moved or removed, so a number or a string given out stays good until the process
   ends. */
static char* uris[MAX_URIS];
static uint32_t uriCount = 0;

static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    (void) handle;
    /* Looking first keeps one number per URI: the first URI asked for gets 1, the next new one 2,
       and asking for the first again gives 1. */
    for (uint32_t i = 0; i < uriCount; ++i)
        if (strcmp (uris[i], uri) == 0)
            return i + 1;
    /* A full table answers 0, which LV2 reads as a failed mapping. */
    if (uriCount == MAX_URIS)
        return 0;
    /* A copy, because the caller's string need not outlive the call. */
    uris[uriCount] = strdup (uri);
    return ++uriCount;
}

static const char* unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    (void) handle;
    /* The range check comes before the index, so 0 and numbers not given out yet give NULL. */
    return urid >= 1 && urid <= uriCount ? uris[urid - 1] : NULL;
}

/* The handles are NULL because both functions work on the table above. This host and the plug-in
   share that table, so a URID means the same on both sides. */
static LV2_URID_Map map = { NULL, mapUri };
static LV2_URID_Unmap unmap = { NULL, unmapUri };

/* Returns 1 so that a caller can pass the result on as the exit code. The detail may be NULL,
   which also drops the colon. */
static int fail (const char* what, const char* detail)
{
    fprintf (stderr, "lv2_host: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
    return 1;
}

/* The label is a copy of the node's text, so it outlives the node it was read from. */
typedef struct
{
    float value;
    const char* label;
} Point;

static int byValue (const void* a, const void* b)
{
    const float x = ((const Point*) a)->value, y = ((const Point*) b)->value;
    /* Compares instead of subtracting, as a difference cut to an int would lose fractions: 0.5 -
       0.25 would give 0, while this gives 1 - 0 = 1. */
    return (x > y) - (x < y);
}

/* The scale points of a parameter, sorted by value; returns their number. */
static int pointsOf (LilvWorld* world, const LilvNode* parameter, Point* points)
{
    LilvNode* scalePoint = lilv_new_uri (world, LV2_CORE__scalePoint);
    LilvNode* label = lilv_new_uri (world, LILV_NS_RDFS "label");
    LilvNode* value = lilv_new_uri (world, LILV_NS_RDF "value");
    /* The NULL object is a wildcard, so this finds each scale point node of the parameter. */
    LilvNodes* found = lilv_world_find_nodes (world, parameter, scalePoint, NULL);
    int count = 0;
    LILV_FOREACH (nodes, i, found)
    {
        const LilvNode* point = lilv_nodes_get (found, i);
        LilvNode* l = lilv_world_get (world, point, label, NULL);
        LilvNode* v = lilv_world_get (world, point, value, NULL);
        /* A point without a label or a value is left out, as is one past the array's end. The
           nodes are freed below in either case, and lilv_node_free accepts NULL. */
        if (l && v && count < MAX_POINTS)
        {
            points[count].value = lilv_node_as_float (v);
            points[count].label = strdup (lilv_node_as_string (l));
            ++count;
        }
        lilv_node_free (l);
        lilv_node_free (v);
    }
    lilv_nodes_free (found);
    lilv_node_free (scalePoint);
    lilv_node_free (label);
    lilv_node_free (value);
    /* The nodes come in no promised order of value, so the sort is what makes the output
       repeatable. */
    qsort (points, (size_t) count, sizeof (Point), byValue);
    return count;
}

/* The property as a number, or 0 when the subject lacks it; a parameter without a minimum is
   therefore listed with 0. */
static float numberOf (LilvWorld* world, const LilvNode* subject, const char* predicateUri)
{
    LilvNode* predicate = lilv_new_uri (world, predicateUri);
    LilvNode* v = lilv_world_get (world, subject, predicate, NULL);
    const float result = v ? lilv_node_as_float (v) : 0.0f;
    lilv_node_free (v);
    lilv_node_free (predicate);
    return result;
}

/* The caller frees the result. A subject without a label gives an empty heap string, so callers
   compare and free it the same way. */
static char* labelOf (LilvWorld* world, const LilvNode* subject)
{
    LilvNode* predicate = lilv_new_uri (world, LILV_NS_RDFS "label");
    LilvNode* v = lilv_world_get (world, subject, predicate, NULL);
    char* result = strdup (v ? lilv_node_as_string (v) : "");
    lilv_node_free (v);
    lilv_node_free (predicate);
    return result;
}

static int listPoints (LilvWorld* world, const LilvPlugin* plugin)
{
    LilvNode* writable = lilv_new_uri (world, LV2_PATCH__writable);
    LilvNodes* parameters = lilv_plugin_get_value (plugin, writable);
    LILV_FOREACH (nodes, i, parameters)
    {
        const LilvNode* parameter = lilv_nodes_get (parameters, i);
        Point points[MAX_POINTS];
        const int count = pointsOf (world, parameter, points);
        /* Comes before the label is allocated, so skipping a parameter without points leaves
           nothing to free. */
        if (count == 0)
            continue;
        char* label = labelOf (world, parameter);
        printf ("%s\t%g\t%g", label, numberOf (world, parameter, LV2_CORE__minimum),
                numberOf (world, parameter, LV2_CORE__maximum));
        for (int k = 0; k < count; ++k)
            printf ("\t%g=%s", points[k].value, points[k].label);
        printf ("\n");
        free (label);
    }
    lilv_nodes_free (parameters);
    lilv_node_free (writable);
    return 0;
}

/* The parameter labelled `label` and the value of its point `pointLabel`. */
static LilvNode* findParameter (LilvWorld* world, const LilvPlugin* plugin, const char* label,
                                const char* pointLabel, float* value)
{
    /* Matches both labels exactly, case included. When nothing matches the result is NULL and
       *value keeps what the caller put there; otherwise the caller frees the node. */
    LilvNode* writable = lilv_new_uri (world, LV2_PATCH__writable);
    LilvNodes* parameters = lilv_plugin_get_value (plugin, writable);
    LilvNode* result = NULL;
    LILV_FOREACH (nodes, i, parameters)
    {
        const LilvNode* parameter = lilv_nodes_get (parameters, i);
        char* name = labelOf (world, parameter);
        if (strcmp (name, label) == 0)
        {
            Point points[MAX_POINTS];
            const int count = pointsOf (world, parameter, points);
            for (int k = 0; k < count; ++k)
                if (strcmp (points[k].label, pointLabel) == 0)
                {
                    *value = points[k].value;
                    /* The found node belongs to the collection freed below, so the caller needs
                       its own copy. */
                    result = lilv_node_duplicate (parameter);
                }
        }
        free (name);
    }
    lilv_nodes_free (parameters);
    lilv_node_free (writable);
    return result;
}

/* The plug-in calls this from its save, once per property. Properties that are not strings are
   accepted without a line, so the plug-in goes on to the next one. */
static LV2_State_Status storeProperty (LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                                       uint32_t type, uint32_t flags)
{
    (void) handle;
    (void) flags;
    /* An atom string's size counts its NUL: "abc" arrives with size 4 and strnlen gives 3. The
       size also bounds the read when there is no NUL. */
    if (type == mapUri (NULL, LV2_ATOM__String))
        printf ("%s\t%.*s\n", unmapUri (NULL, key), (int) strnlen ((const char*) value, size), (const char*) value);
    return LV2_STATE_SUCCESS;
}

static int setAndSave (LilvWorld* world, const LilvPlugin* plugin, const char* label, const char* pointLabel)
{
    float value = 0.0f;
    LilvNode* parameter = findParameter (world, plugin, label, pointLabel, &value);
    if (! parameter)
        return fail ("no such parameter and scale point", label);

    /* An int32_t because the options below declare that size and the atom Int type. They hold its
       address, so it has to outlive their use. */
    int32_t block = BLOCK;
    /* The entry with key 0 ends the array. */
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, mapUri (NULL, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
          mapUri (NULL, LV2_ATOM__Int), &block },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (NULL, LV2_BUF_SIZE__minBlockLength), sizeof (int32_t),
          mapUri (NULL, LV2_ATOM__Int), &block },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, NULL },
    };
    const LV2_Feature mapFeature = { LV2_URID__map, &map };
    const LV2_Feature unmapFeature = { LV2_URID__unmap, &unmap };
    const LV2_Feature optionsFeature = { LV2_OPTIONS__options, (void*) options };
    /* This feature carries no data; its presence alone promises blocks within the length given in
       the options. */
    const LV2_Feature boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, NULL };
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, NULL };

    LilvInstance* instance = lilv_plugin_instantiate (plugin, 48000.0, features);
    if (! instance)
        return fail ("the plug-in cannot be instantiated", NULL);

    /* Static storage keeps the large buffers off the stack and starts them at zero, so the audio
       inputs are silent. */
    static float audio[16][BLOCK];
    static float controls[64];
    static uint64_t atomIn[ATOM_BYTES / 8], atomOut[ATOM_BYTES / 8];

    LV2_Atom_Forge forge;
    /* The forge takes its type URIDs from the same map, so the types it writes agree with those
       the plug-in looks up. */
    lv2_atom_forge_init (&forge, &map);
    lv2_atom_forge_set_buffer (&forge, (uint8_t*) atomIn, sizeof atomIn);
    LV2_Atom_Forge_Frame sequence, object;
    /* Builds a sequence holding one event: a patch:Set object whose property is the parameter's
       URID and whose value is the point's float. Each write also grows the sizes of the frames
       still open. */
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);
    /* Time 0 puts the event on the block's first frame. */
    lv2_atom_forge_frame_time (&forge, 0);
    lv2_atom_forge_object (&forge, &object, 0, mapUri (NULL, LV2_PATCH__Set));
    lv2_atom_forge_key (&forge, mapUri (NULL, LV2_PATCH__property));
    lv2_atom_forge_urid (&forge, mapUri (NULL, lilv_node_as_uri (parameter)));
    lv2_atom_forge_key (&forge, mapUri (NULL, LV2_PATCH__value));
    lv2_atom_forge_float (&forge, value);
    /* Frames close in the reverse of the order they were opened, the object before the sequence. */
    lv2_atom_forge_pop (&forge, &object);
    lv2_atom_forge_pop (&forge, &sequence);

    /* Before a run, an atom output announces its capacity as a Chunk: 65536 bytes less the 8 of
       the header, so 65528. The plug-in overwrites this with its own sequence. */
    LV2_Atom* out = (LV2_Atom*) atomOut;
    out->type = mapUri (NULL, LV2_ATOM__Chunk);
    out->size = sizeof atomOut - sizeof (LV2_Atom);

    LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
    const uint32_t ports = lilv_plugin_get_num_ports (plugin);
    uint32_t audioPorts = 0;
    /* The limit of 64 is the length of controls, which is indexed by port number. */
    for (uint32_t p = 0; p < ports && p < 64; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
        /* Inputs and outputs alike take the next row, so no two audio ports share a buffer. */
        if (lilv_port_is_a (plugin, port, audioClass) && audioPorts < 16)
            lilv_instance_connect_port (instance, p, audio[audioPorts++]);
        else if (lilv_port_is_a (plugin, port, atomClass))
            lilv_instance_connect_port (instance, p, lilv_port_is_a (plugin, port, inputClass) ? (void*) atomIn
                                                                                               : (void*) atomOut);
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            /* Each control port starts at its declared default, or 0 without one. The two NULLs
               say that the minimum and maximum are not wanted. */
            LilvNode* fallback = NULL;
            lilv_port_get_range (plugin, port, &fallback, NULL, NULL);
            controls[p] = fallback ? lilv_node_as_float (fallback) : 0.0f;
            lilv_node_free (fallback);
            lilv_instance_connect_port (instance, p, &controls[p]);
        }
    }
    lilv_node_free (audioClass);
    lilv_node_free (controlClass);
    lilv_node_free (atomClass);
    lilv_node_free (inputClass);

    /* The ports are connected and the message is written by now; the run must come before the
       save, because it is what delivers the parameter change. */
    lilv_instance_activate (instance);
    lilv_instance_run (instance, BLOCK);

    /* NULL when the plug-in has no state interface, which the condition below tests before it
       calls save. */
    const LV2_State_Interface* state =
        (const LV2_State_Interface*) lilv_instance_get_extension_data (instance, LV2_STATE__interface);
    int rc = 0;
    if (! state || state->save (lilv_instance_get_handle (instance), storeProperty, NULL,
                                LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features)
                       != LV2_STATE_SUCCESS)
        rc = fail ("the plug-in's state cannot be saved", NULL);

    /* LV2 requires an activated instance to be deactivated before it is freed. */
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    lilv_node_free (parameter);
    return rc;
}

/* Prints one author line; 1 when the link is a file: IRI (what an empty or bare link in the bundle
   resolves to) or lacks the scheme it needs. */
static int printLink (const char* key, LilvNode* node, const char* scheme)
{
    /* The text points into the node, so the node, which this function owns, is freed last. A
       missing node prints an empty value and passes both checks. */
    const char* text = node ? lilv_node_as_string (node) : "";
    printf ("%s\t%s\n", key, text);
    int rc = 0;
    if (node && (! lilv_node_is_uri (node) || *text == 0 || strncmp (text, "file:", 5) == 0))
        rc = fail ("a file-relative or empty link", key);
    else if (node && strncmp (text, scheme, strlen (scheme)) != 0)
        rc = fail ("a link without its scheme", key);
    lilv_node_free (node);
    return rc;
}

/* The name is only printed; the two links decide the result. "http" is compared as a prefix, so it
   accepts https as well. */
static int listAuthor (const LilvPlugin* plugin)
{
    LilvNode* name = lilv_plugin_get_author_name (plugin);
    printf ("name\t%s\n", name ? lilv_node_as_string (name) : "");
    lilv_node_free (name);
    const int homepage = printLink ("homepage", lilv_plugin_get_author_homepage (plugin), "http");
    const int email = printLink ("email", lilv_plugin_get_author_email (plugin), "mailto:");
    /* Both calls have already run, so a bad homepage does not keep the email line from being
       printed. */
    return homepage | email;
}

int main (int argc, char** argv)
{
    /* The count is tested first, so argv[2] exists when it is compared. "set" needs exactly its
       two labels, which makes 5 arguments with the program name. */
    if (argc < 3
        || (strcmp (argv[2], "points") != 0 && strcmp (argv[2], "author") != 0
            && ! (strcmp (argv[2], "set") == 0 && argc == 5)))
    {
        fprintf (stderr, "usage: lv2_host URI points | lv2_host URI author | lv2_host URI set LABEL POINT\n");
        /* 2 sets a wrong command line apart from the 1 of a command that failed. */
        return 2;
    }
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);
    LilvNode* uri = lilv_new_uri (world, argv[1]);
    /* The plug-in belongs to the world and is not freed here; it must not be used once the world
       is freed. */
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    int rc;
    if (! plugin)
        rc = fail ("no such plug-in on LV2_PATH", argv[1]);
    else if (strcmp (argv[2], "points") == 0)
        rc = listPoints (world, plugin);
    else if (strcmp (argv[2], "author") == 0)
        rc = listAuthor (plugin);
    else
        rc = setAndSave (world, plugin, argv[3], argv[4]);
    lilv_node_free (uri);
    lilv_world_free (world);
    return rc;
}
