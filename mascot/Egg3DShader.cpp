/*
 * Supplies the GLSL text of a vertex shader that passes positions through and of a fragment shader
 * that marches one ray per pixel into a distance field and colours the point it hits. In the
 * fragment text, main finds the surface through scene, eggAt and parts, then shades it through
 * material, normalAt and ramp. GLSL globals carry data between them: main must set MW, MH, MY and
 * headR before the first scene call, and parts overwrites the nine part distances on each sample.
 * Uniform names and the size of R must agree with uniformsFor and rampTable.
 */
#include "mascot/Egg3DShader.h"

// Written for GLSL 1.10 (no version line, no implicit int-to-float conversions, no precision
// qualifiers), so that the text also compiles unchanged on a legacy context and, after the
// framework's translation to "#version 150", on a 3.2+ context.
namespace vd::egg3d
{
// Returns a string literal, so the pointer stays valid for the whole run and the caller must not
// free it. The text declares one attribute, named a, and the code that supplies the vertices has
// to bind its data to that name.
const char* vertexShaderSource()
{
    // Positions are used as clip coordinates with no matrix, so the geometry itself must span -1
    // to 1 on both axes, or the uncovered pixels get no fragment. A single triangle with corners
    // (-1, -1), (3, -1) and (-1, 3) is enough. No varying is handed on, because the fragment
    // shader works from gl_FragCoord.
    return "attribute vec2 a;\n"
           "void main() { gl_Position = vec4 (a, 0.0, 1.0); }\n";
}

// Each ray starts at distance 4.6, is first sampled at t = 2.0 and advances by the scene distance
// for up to 120 steps. A distance below 0.001 is a hit; passing t = 8.0 or using up the steps is a
// miss. A miss writes alpha 0 and a hit alpha 1, so an alpha test at 128 cuts out the egg. Both
// axes of uv are divided by res.y, which keeps the proportions and ties the egg's size to the
// image height. cam turns rays and light together, so the light stays fixed to the viewer.
const char* fragmentShaderSource()
{
    // eggSpace keeps y = -1.4 in place, so squashing lowers the top: with sy = 0.895, y = 1.4
    // appears at 1.106. scene scales distances by min (sx, sy); without that, rays could step
    // through the squashed surface. material returns its first match, so the test order settles
    // overlaps, and it calls parts again because the globals hold whichever point was sampled
    // last. ramp starts at (m - 1) * 8: m = 2 with t = 3.6 mixes entries 11 and 12. Numbers above
    // 12 need a colour branch before the final else, or they would index past R.
    return R"GLSL(
uniform vec2 res;
uniform float scale;
uniform float offy;
uniform float ya;
uniform float pb;
uniform float tm;
uniform float sx;
uniform float sy;
uniform float mo;
uniform float mwd;
uniform float blink;
uniform float happy;
uniform float waveOn;
uniform float hold;
uniform float walk;
uniform float cheek;
uniform float big;
uniform float ws;
uniform vec3 gaze;
uniform vec3 wpos;
uniform vec3 R[96];

float MW;
float MH;
float MY;
vec3 headR;

float ellipsoid (vec3 p, vec3 c, vec3 r)
{
    return (length ((p - c) / r) - 1.0) * min (r.x, min (r.y, r.z));
}

float smin (float a, float b, float k)
{
    float h = max (k - abs (a - b), 0.0) / k;
    return min (a, b) - h * h * k * 0.25;
}

float roundBox (vec3 p, vec3 b, float r)
{
    vec3 q = abs (p) - b + vec3 (r);
    return length (max (q, vec3 (0.0))) + min (max (q.x, max (q.y, q.z)), 0.0) - r;
}

float zig (vec3 p, float n)
{
    float f = fract (atan (p.z, p.x + 1e-6) / 6.2831853 * n);
    return 1.0 - abs (2.0 * f - 1.0);
}

// Depth of the head's front surface above (x, y).
float headDepth (float x, float y)
{
    float u = x / headR.x;
    float v = (y - 0.42) / headR.y;
    return headR.z * sqrt (max (1.0 - u * u - v * v, 0.02));
}

// The egg's parts in egg space (after the squash).
float dSkin;
float dCavity;
float dShell;
float dCap;
float dFeet;
float dLips;
float dTeeth;
float dTongue;
float dEyes;

void parts (vec3 q)
{
    vec3 headC = vec3 (0.0, 0.42, 0.0);
    float head = ellipsoid (q, headC, headR);
    float body = ellipsoid (q, vec3 (0.0, -0.42, 0.0), vec3 (0.56, 0.42, 0.5));
    float sw = 0.5 * sin (6.2831853 * walk);
    float armY = -0.32 + 0.35 * hold;
    float armZ = 0.18 + 0.2 * hold;
    vec3 armR = vec3 (0.13, 0.2, 0.13);
    float arms = min (ellipsoid (q, vec3 (-0.66, armY + 0.06 * sw, armZ), armR),
                      ellipsoid (q, vec3 (0.66, armY - 0.06 * sw, armZ), armR));
    dSkin = smin (smin (head, body, 0.12), arms, 0.08);

    dCavity = ellipsoid (q, vec3 (0.0, MY, 0.82), vec3 (MW, MH, 0.3));

    vec3 shellC = vec3 (0.0, -0.74, 0.0);
    dShell = max (ellipsoid (q, shellC, vec3 (0.74, 0.6, 0.7)), -ellipsoid (q, shellC, vec3 (0.66, 0.52, 0.62)));
    dShell = max (dShell, q.y - (-0.5 + 0.13 * zig (q, 9.0)));

    dCap = max (ellipsoid (q, headC + vec3 (0.0, 0.04, 0.0), headR * vec3 (0.98, 1.03, 0.98) + vec3 (0.05)),
                -ellipsoid (q, headC, headR * 0.99));
    dCap = max (dCap, (0.42 + 0.6 - 0.1 * zig (q, 8.0)) - q.y);

    float s = sin (6.2831853 * walk);
    vec3 footR = vec3 (0.2, 0.1, 0.24);
    dFeet = min (ellipsoid (q, vec3 (-0.28, -1.36 + 0.1 * max (0.0, s), 0.16), footR),
                 ellipsoid (q, vec3 (0.28, -1.36 + 0.1 * max (0.0, -s), 0.16), footR));

    float zs = headDepth (q.x, q.y);
    float la = MW + 0.03;
    float lb = MH + 0.03;
    float outline = (length (vec2 (q.x / la, (q.y - MY) / lb)) - 1.0) * min (la, lb);
    dLips = length (vec2 (outline, 1.1 * (q.z - zs))) - 0.04;
    dLips = max (dLips, (0.42 - 0.6) - q.y);

    dTeeth = roundBox (q - vec3 (0.0, MY + 0.6 * MH, zs - 0.12), vec3 (0.7 * MW, 0.028, 0.06), 0.01);
    dTongue = ellipsoid (q, vec3 (0.0, MY - 0.55 * MH, zs - 0.2), vec3 (0.7 * MW, 0.065, 0.2));

    dEyes = 1e5;
    if (happy <= 0.5)
    {
        float ez = headDepth (0.36, 0.5) - 0.04;
        dEyes = roundBox (vec3 (abs (q.x) - 0.36, q.y - 0.5, q.z - ez), vec3 (0.13, 0.14, 0.06), 0.05);
    }
}

float eggAt (vec3 q)
{
    parts (q);
    float skin = -smin (-dSkin, dCavity, 0.03);
    float d = min (skin, min (dShell, dCap));
    d = min (d, min (dFeet, dLips));
    d = min (d, min (dTeeth, dTongue));
    return min (d, dEyes);
}

vec3 eggSpace (vec3 p)
{
    return vec3 (p.x / sx, (p.y + 1.4) / sy - 1.4, p.z / sx);
}

float waveAt (vec3 p)
{
    vec3 w = p - wpos;
    w.y -= 0.08 * ws * sin (16.0 * w.x / max (ws, 0.2) + 8.0 * tm) * (1.0 - abs (w.x) / (0.62 * max (ws, 0.05)));
    // The bend steepens the field: step more carefully than the plain box would allow.
    return 0.6 * roundBox (w, vec3 (0.42 * ws, 0.05 * max (ws, 0.4), 0.03), 0.02);
}

float scene (vec3 p)
{
    float d = eggAt (eggSpace (p)) * min (sx, sy);
    if (waveOn >= 0.5)
        d = min (d, waveAt (p));
    return d;
}

vec3 ramp (int m, float t)
{
    t = clamp (t, 0.0, 7.0);
    float i0 = floor (t);
    float i1 = min (7.0, i0 + 1.0);
    int base = (m - 1) * 8;
    return mix (R[base + int (i0)], R[base + int (i1)], t - i0);
}

// Material numbers: 1..12 the ramps; 13 eyelid, 14 glint, 17 closed-eye arc.
int material (vec3 p)
{
    if (waveOn >= 0.5 && waveAt (p) < eggAt (eggSpace (p)) * min (sx, sy))
        return 12;
    vec3 q = eggSpace (p);
    parts (q);
    float e = 0.002;
    if (dLips < e)
        return 2;
    if (dTeeth < e)
        return 6;
    if (dTongue < e)
        return 7;
    if (dFeet < e)
        return 11;
    if (dShell < e || dCap < e)
    {
        vec3 c = q * vec3 (5.2, 5.0, 5.2);
        if (mod (floor (c.x), 2.0) > 0.5)
            c.y += 0.5;
        if (length (c - (floor (c) + vec3 (0.5))) < 0.2)
            return 10;
        return 9;
    }
    if (dEyes < e)
    {
        float side = q.x < 0.0 ? -1.0 : 1.0;
        vec2 u = vec2 ((q.x - 0.36 * side) * side, q.y - 0.5) / 0.17;
        if (u.y > 1.0 - 2.2 * blink)
            return 13;
        vec2 iris = vec2 (gaze.x * 0.55 * side, gaze.y * 0.5);
        if (length ((u - iris) / vec2 (0.42, 0.46)) < 1.0)
        {
            if (length (u - (iris + vec2 (-0.18, 0.2))) < 0.12)
                return 14;
            return 5;
        }
        return 4;
    }
    if (dCavity < 0.01 && q.z > 0.4)
        return 3;
    if (q.z > 0.25 && length (vec2 ((abs (q.x) - 0.66) / (1.0 + 0.4 * cheek), (q.y - 0.2) * 1.6)) < 0.14)
        return 8;
    if (happy > 0.5 && q.z > 0.3)
    {
        float dx = (abs (q.x) - 0.36) / 0.17;
        float dy = (q.y - 0.5) / 0.17;
        if (abs (dx) < 1.0 && abs (dy - (0.25 - 0.75 * dx * dx)) < 0.2)
            return 17;
    }
    return 1;
}

vec3 normalAt (vec3 p)
{
    vec3 k1 = vec3 (1.0, -1.0, -1.0);
    vec3 k2 = vec3 (-1.0, -1.0, 1.0);
    vec3 k3 = vec3 (-1.0, 1.0, -1.0);
    vec3 k4 = vec3 (1.0, 1.0, 1.0);
    float h = 0.002;
    return normalize (k1 * scene (p + k1 * h) + k2 * scene (p + k2 * h) + k3 * scene (p + k3 * h)
                      + k4 * scene (p + k4 * h));
}

vec3 rotY (vec3 v, float a)
{
    float c = cos (a);
    float s = sin (a);
    return vec3 (c * v.x + s * v.z, v.y, -s * v.x + c * v.z);
}

vec3 rotX (vec3 v, float a)
{
    float c = cos (a);
    float s = sin (a);
    return vec3 (v.x, c * v.y - s * v.z, s * v.y + c * v.z);
}

// The camera: about x by -pb first, then about y by -ya.
vec3 cam (vec3 v)
{
    return rotY (rotX (v, -pb), -ya);
}

void main()
{
    MW = 0.15 + 0.12 * mwd;
    MH = 0.015 + 0.2 * mo;
    MY = 0.06 - 0.04 * mo;
    headR = vec3 (1.02, 0.9, 0.86) * (1.0 + 0.06 * big);

    vec2 uv = (gl_FragCoord.xy - res * 0.5) / res.y * scale;
    uv.y += offy;
    vec3 ro = cam (vec3 (0.0, 0.0, 4.6));
    vec3 rd = cam (normalize (vec3 (uv, -2.4)));
    vec3 L = cam (normalize (vec3 (-0.6, 0.6, 0.55)));
    vec3 V = -rd;

    float t = 2.0;
    bool hit = false;
    for (int i = 0; i < 120; i++)
    {
        float d = scene (ro + rd * t);
        if (d < 0.001)
        {
            hit = true;
            break;
        }
        t += d;
        if (t > 8.0)
            break;
    }
    if (! hit)
    {
        gl_FragColor = vec4 (0.0);
        return;
    }

    vec3 p = ro + rd * t;
    int m = material (p);
    vec3 n = normalAt (p);
    vec3 H = normalize (L + V);
    float df = max (0.0, dot (n, L));
    bool shell = m == 9 || m == 10;
    bool skin = m == 1 || m == 3 || m == 8 || m == 17;
    float sp = pow (max (0.0, dot (n, H)), shell ? 40.0 : 28.0) * (skin ? 0.45 : 0.8);
    float b = 0.12 + 0.62 * df + 0.5 * sp + 0.1 * max (0.0, n.y);

    vec3 col;
    if (m == 3)
        col = ramp (3, 7.2 * 0.4);
    else if (m == 4)
        col = ramp (4, 7.2 * (0.55 * b + 0.45));
    else if (m == 14)
        col = vec3 (1.0);
    else if (m == 17)
        col = vec3 (0.03, 0.1, 0.02);
    else if (m == 12)
        col = ramp (12, 3.6 + 1.6 * df);
    else if (m == 13)
        col = ramp (1, 7.2 * 0.75 * b);
    else
        col = ramp (m, 7.2 * b);
    if (m != 3)
        col *= mix (0.3, 1.0, smoothstep (0.0, 0.3, dot (n, V)));
    gl_FragColor = vec4 (col, 1.0);
}
)GLSL";
}
} // namespace vd::egg3d
