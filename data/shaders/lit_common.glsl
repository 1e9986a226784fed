// Shared fragment code of the lit techniques: the directional lights the driver sends (their
// direction is the way the light travels), a Blinn specular highlight, the distance fog and the
// colour grading of the device's profile.
uniform int lightCount;
uniform vec3 lightDirection[MAX_LIGHTS];
uniform vec3 lightAmbient[MAX_LIGHTS];
uniform vec3 lightDiffuse[MAX_LIGHTS];
uniform vec3 lightSpecular[MAX_LIGHTS];
uniform vec3 cameraPosition;
uniform vec3 fogColor;
uniform float fogStart;
uniform float fogRangeI;
uniform float specularPower;
uniform float specularLevel;

vec3 Shade(vec3 albedo, vec3 normal, vec3 world) {
  if (lightCount == 0) return albedo;
  vec3 n = normalize(normal);
  vec3 toEye = normalize(cameraPosition - world);
  vec3 diffuse = vec3(0.0);
  vec3 specular = vec3(0.0);
  for (int i = 0; i < MAX_LIGHTS; ++i) {
    if (i >= lightCount) break;
    vec3 l = -normalize(lightDirection[i]);
    float d = max(dot(n, l), 0.0);
    diffuse += lightAmbient[i] + lightDiffuse[i] * d;
    if (d > 0.0) specular += lightSpecular[i] * pow(max(dot(n, normalize(l + toEye)), 0.0), specularPower);
  }
  return albedo * diffuse + specular * specularLevel;
}

vec3 Fog(vec3 colour, vec3 world) {
  float f = clamp((distance(cameraPosition, world) - fogStart) * fogRangeI, 0.0, 1.0);
  return mix(colour, fogColor, f);
}

// The colour-correction matrix of the remote options, sent each frame while colour correction is
// on: the colour (r, g, b, 1) times its rows gives the graded colour.
#ifdef COLOR_CORRECTION
uniform mat4 colorcorrectionmatrix;
vec3 ColorCorrect(vec3 colour) { return (colorcorrectionmatrix * vec4(colour, 1.0)).rgb; }
#else
vec3 ColorCorrect(vec3 colour) { return colour; }
#endif
