// Shared fragment code of the lit techniques: the directional lights the driver sends (their
// direction is the way the light travels), a Blinn specular highlight, the shadow map of the
// level's shadow light when the device draws shadows, and the distance fog.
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
#ifdef USE_SHADOWS
uniform sampler2D shadowMap;
uniform vec3 shadowColor;
varying vec4 vShadow;
// The caster pass stores depth spread over the four channels.
float ShadowDepth(vec2 uv) {
  return dot(texture2D(shadowMap, uv), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
}
float Lit() {
  vec3 s = vShadow.xyz / vShadow.w;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0) return 1.0;
  return s.z - 0.004 > ShadowDepth(s.xy) ? 0.0 : 1.0;
}
vec3 ShadowTint(float lit) { return mix(shadowColor, vec3(1.0), lit); }
#else
float Lit() { return 1.0; }
vec3 ShadowTint(float lit) { return vec3(lit); }
#endif

vec3 Shade(vec3 albedo, vec3 normal, vec3 world) {
  if (lightCount == 0) return albedo;
  vec3 n = normalize(normal);
  vec3 toEye = normalize(cameraPosition - world);
  vec3 diffuse = vec3(0.0);
  vec3 specular = vec3(0.0);
  float lit = Lit();
  for (int i = 0; i < MAX_LIGHTS; ++i) {
    if (i >= lightCount) break;
    vec3 l = -normalize(lightDirection[i]);
    float d = max(dot(n, l), 0.0);
    // Only the first light casts the shadow: in it the light's diffuse share takes the shadow colour.
    float s = i == 0 ? lit : 1.0;
    diffuse += lightAmbient[i] + lightDiffuse[i] * d * ShadowTint(s);
    if (d > 0.0) specular += lightSpecular[i] * pow(max(dot(n, normalize(l + toEye)), 0.0), specularPower) * s;
  }
  return albedo * diffuse + specular * specularLevel;
}

vec3 Fog(vec3 colour, vec3 world) {
  float f = clamp((distance(cameraPosition, world) - fogStart) * fogRangeI, 0.0, 1.0);
  return mix(colour, fogColor, f);
}
