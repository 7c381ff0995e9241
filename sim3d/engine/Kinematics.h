#pragma once
// Closed-form inverse kinematics of the arm robots, and the plane-angle helpers it uses.
namespace sim3d {

// Filled from a device-kind row immediately before each solve.
struct KinematicsRecord {
    int kindCode = 0;
    double l1 = 0, l2 = 0, l3 = 0, l4 = 0, l5 = 0;  // metres
    double s = 0;                                   // the sixth length, negated
};

// Fills the process's kinematics record from a row of the device-kind table (ignored for -1).
void SelectRobotKinematics(int row);

// Joint values in radians for a target (metres in the robot's base frame; pitch and roll in degrees)
// by the kind code of the kinematics record: kinds 2, 7, 9 and 10 the arm solution (five joints),
// kind 14 the horizontal two-link arm (four values). The elbow-up solution is taken. A target out of
// reach sets *error to 1 and writes no joint; so does a target the solution has no value for (nearer
// the base axis than the wrist offset, or at the shoulder itself).
void RobotInverseKinematics(double x, double y, double z, double pitch, double roll, double (&joints)[5], bool* error);

// The angle of the point (x, y) in radians, from -3.141592 to 3.141592; 0 at the origin.
double Angle2D(double x, double y);
void SinCos(double angle, double* sine, double* cosine);
// x' = x cos a + z sin a; z' = z cos a - x sin a.
void Rotate2D(double* x, double* z, double angle);

}  // namespace sim3d
